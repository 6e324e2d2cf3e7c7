#pragma once

// The names the report gives the seventeen appearance attributes: the exercise writes its
// times under them, and whoever reads a report back finds the times by them.

#include <array>
#include <string_view>

namespace pestrol {

constexpr int kAttributeCount = 17;

// What the report calls each attribute, in the order the exercise compares and times them.
constexpr std::array<std::wstring_view, kAttributeCount> kAttributeLabels = {
    L"Пол",           L"Длина рукавов", L"Длина низа",    L"Тип низа",
    L"Каблуки",       L"Галстук",       L"Наличие волос", L"Очки",
    L"Головной убор", L"Сумка",         L"Длина волос",   L"Тип волос",
    L"Обувь цвет",    L"Штаны цвет",    L"Верх цвет",     L"Галстук цвет",
    L"Волосы цвет",
};

}  // namespace pestrol
