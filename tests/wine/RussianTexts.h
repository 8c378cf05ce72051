// The plug-in's Russian texts as the host must see them, in UTF-16, written
// as \u escapes with the text beside them so that no test depends on the
// encoding of its source file.
#pragma once

namespace vxqtest {

// "Тамбрин"
inline constexpr wchar_t kAuthor[] = L"\u0422\u0430\u043c\u0431\u0440\u0438\u043d";
// "Возвращает текст вида "Я прожил 8749 дней, до моего следующего дня
// рождения осталось 42 дня.""
inline constexpr wchar_t kDescription[] =
    L"\u0412\u043e\u0437\u0432\u0440\u0430\u0449\u0430\u0435\u0442 \u0442\u0435\u043a\u0441\u0442 "
    L"\u0432\u0438\u0434\u0430 \"\u042f \u043f\u0440\u043e\u0436\u0438\u043b 8749 "
    L"\u0434\u043d\u0435\u0439, \u0434\u043e \u043c\u043e\u0435\u0433\u043e "
    L"\u0441\u043b\u0435\u0434\u0443\u044e\u0449\u0435\u0433\u043e \u0434\u043d\u044f "
    L"\u0440\u043e\u0436\u0434\u0435\u043d\u0438\u044f "
    L"\u043e\u0441\u0442\u0430\u043b\u043e\u0441\u044c "
    L"42 \u0434\u043d\u044f.\"";
// "Я прожил %extrn(aevum, 19.08.1983#days), до моего дня рождения осталось
// %extrn(aevum, 19.08.1983#daysleft)."
inline constexpr wchar_t kMenuText[] =
    L"\u042f \u043f\u0440\u043e\u0436\u0438\u043b %extrn(aevum, 19.08.1983#days), "
    L"\u0434\u043e \u043c\u043e\u0435\u0433\u043e \u0434\u043d\u044f "
    L"\u0440\u043e\u0436\u0434\u0435\u043d\u0438\u044f "
    L"\u043e\u0441\u0442\u0430\u043b\u043e\u0441\u044c "
    L"%extrn(aevum, 19.08.1983#daysleft).";
static_assert(sizeof kDescription / sizeof(wchar_t) == 93 + 1);
static_assert((sizeof kMenuText / sizeof(wchar_t) + 1) * 2 == 218);

}  // namespace vxqtest

// The day words with the space before them, for answers such as
// L"8749" MANY.
#define MANY L" \u0434\u043d\u0435\u0439"  // " дней"
#define ONE L" \u0434\u0435\u043d\u044c"   // " день"
#define FEW L" \u0434\u043d\u044f"         // " дня"
