#pragma once

namespace pestrol {

// The labels of the rows that frame an attempt in the pupil's worksheet: its start row,
// and the count and total rows that close it before its empty row.
inline constexpr wchar_t kStartLabel[] = L"Время начала работы с упражнением";
inline constexpr wchar_t kCountLabel[] = L"Количество дополнительных вызовов инструкций";
inline constexpr wchar_t kTotalLabel[] = L"Общее время работы с упражнением. с.";

}  // namespace pestrol
