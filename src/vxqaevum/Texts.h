// The plug-in's own texts. They are stored as Windows-1251 bytes whatever
// the encoding of this file: the module is compiled with the execution
// character set CP1251, and the byte lengths below hold only when every
// Cyrillic letter took one byte, so a build that lost the setting stops
// here instead of handing UTF-8 bytes to the host.
#pragma once

namespace vxq {

inline constexpr char kVendorName[] = "Lifespan";
inline constexpr char kVendorAuthor[] = "Тамбрин";
inline constexpr char kVendorDescription[] =
    "Возвращает текст вида \"Я прожил 8749 дней, до моего следующего дня рождения "
    "осталось 42 дня.\"";
inline constexpr char kMenuCaption[] = "Lifespan";
inline constexpr char kMenuText[] =
    "Я прожил %extrn(aevum, 19.08.1983#days), до моего дня рождения осталось "
    "%extrn(aevum, 19.08.1983#daysleft).";

// Lengths in characters (one byte each in Windows-1251), the NUL counted.
static_assert(sizeof kVendorAuthor == 7 + 1, "texts must be Windows-1251");
static_assert(sizeof kVendorDescription == 93 + 1, "texts must be Windows-1251");
static_assert(sizeof kMenuText == 107 + 1, "texts must be Windows-1251");
static_assert(kVendorAuthor[0] == '\xD2', "\"Т\" is 0xD2 in Windows-1251");

}  // namespace vxq
