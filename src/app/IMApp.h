#pragma once

#include "app/IMAppFrame.h"

namespace pestrol {

// The frame made for the exercise class `T`: the one thing that needs to know it is which
// object to make.
template <class T>
class IMApp : public IMAppFrame {
public:
    // The object, made with its main window on the first call; later calls only count.
    static T* Instance(const std::wstring& title, bool windowed)
    {
        return static_cast<T*>(Acquire(title, windowed, [] { return static_cast<IMAppFrame*>(new T()); }));
    }

protected:
    IMApp() = default;
};

}  // namespace pestrol
