// Parameter texts no template would hold: megabytes long, or carrying any
// UTF-16 unit at all (controls, characters the ANSI code page lacks,
// surrogates without their other half) where the date, its separators and
// the command stand. The module converts the text with the system's
// conversion and reads the 8-bit result, so each unit can only mean what
// its code page form means there: the expectation for every unit is worked
// out from that form (converted here by the same system call) and the
// reading rule of its place. Every answer is either the right one or
// VXQ_FAILED; nothing faults and nothing is left in the heap.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "PluginHarness.h"
#include "StressSupport.h"
#include "host/win32/FixedClock_win32.h"

namespace vxqtest {
namespace {

class HostileInput : public testing::Test {
 protected:
  static void SetUpTestSuite() { plugin_ = LoadTestedPlugin(); }
  static void TearDownTestSuite() { UnloadTestedPlugin(plugin_); }
  void SetUp() override {
    ASSERT_NE(plugin_.plugin.module, nullptr);
    ASSERT_EQ(GetACP(), 1251u) << "the tests expect the ANSI code page 1251";
    vxq::host::SetFixedTime(kSampleDay);
    baseline_ = BusyBlocks(plugin_.heap).blocks;
  }
  void TearDown() override {
    EXPECT_EQ(BusyBlocks(plugin_.heap).blocks, baseline_) << "a block was left behind";
  }

  static TestedPlugin plugin_;
  SIZE_T baseline_ = 0;
};
TestedPlugin HostileInput::plugin_;

// A text of `length` units: `head`, then `fill` repeated, then `tail`.
struct Huge {
  const wchar_t* head;
  wchar_t fill;
  const wchar_t* tail;
  const wchar_t* answer;  // null: refused
};

const Huge kHuge[] = {
    {L"19.08.1983#days#", L'x', L"", kSampleAnswer},       // an ignored tail
    {L"", L' ', L"19.08.1983#days", kSampleAnswer},        // spaces go, however many
    {L"19.08.1983#d", L' ', L"ays", kSampleAnswer},        // ...inside the command too
    {L"19.08.", L'0', L"1983#days", kSampleAnswer},        // leading zeros count for nothing
    {L"19.08.1983#days#", L'\u4E2D', L"", kSampleAnswer},  // outside the code page, ignored
    {L"19.08.1983#days#", L'\xD800', L"", kSampleAnswer},  // unpaired surrogates, ignored
    {L"", L'1', L"#days", nullptr},                        // one endless number
    {L"19.08.1983#", L'a', L"", nullptr},                  // an endless command
    {L"", L'\u0434', L"#days", nullptr},                   // Cyrillic, in the code page
    {L"19.08.1983#", L'\u4E2D', L"", nullptr},             // outside the code page
    {L"", L'\xDC00', L"#days", nullptr},                   // unpaired low surrogates
};

TEST_F(HostileInput, MegabyteTextsAreReadWhole) {
  // 1 Mi and 16 Mi units: the 8-bit text the module reads is 1 MiB or
  // 16 MiB long.
  for (const std::size_t length : {std::size_t{1} << 20, std::size_t{16} << 20}) {
    for (const Huge& c : kHuge) {
      const std::wstring head = c.head, tail = c.tail;
      std::wstring text = head;
      text.append(length - head.size() - tail.size(), c.fill);
      text += tail;
      const Outcome outcome = Call(plugin_, text.c_str());
      EXPECT_TRUE(outcome.Is(c.answer))
          << length << " units: " << Printable(head) << "{" << Printable(std::wstring(1, c.fill))
          << "...}" << Printable(tail) << " gave " << outcome.result;
    }
  }
}

// The code page form of a few UTF-16 units, as the module sees them.
std::string CodePageForm(const std::wstring& units) {
  char bytes[16];
  const int written = WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(units.size()),
                                          bytes, sizeof bytes, nullptr, nullptr);
  return std::string(bytes, written > 0 ? static_cast<std::size_t>(written) : 0);
}

// " 0x41 0x42": the bytes of a code page form.
std::string Bytes(const std::string& form) {
  std::string out;
  for (unsigned char byte : form) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X", byte);
    out += hex;
  }
  return out;
}

bool OnlyOf(const std::string& form, const char* set) {
  return form.find_first_not_of(set) == std::string::npos;
}

std::string Lower(std::string form) {
  CharLowerBuffA(form.data(), static_cast<DWORD>(form.size()));
  return form;
}

// A place in the sample request, "@" marking where the units go, and the
// rule of that place: whether the request still reads with the code page
// form of the units there.
struct Place {
  const char* name;
  const wchar_t* request;
  bool (*reads)(const std::string& form);
};

const Place kPlaces[] = {
    // Spaces go; leading zeros are part of the day.
    {"before the date", L"@19.08.1983#days", [](const std::string& f) { return OnlyOf(f, " 0"); }},
    {"as both separators", L"19@08@1983#days", [](const std::string& f) { return f == "."; }},
    // One more separator may close the date.
    {"after the date", L"19.08.1983@#days",
     [](const std::string& f) { return OnlyOf(f, " ") || f == "."; }},
    {"before the command", L"19.08.1983#@days",
     [](const std::string& f) { return OnlyOf(f, " "); }},
    // The command is lower-cased by the code page's rule.
    {"as the command's first letter", L"19.08.1983#@ays",
     [](const std::string& f) { return Lower(f) == "d"; }},
    {"after the command", L"19.08.1983#days@",
     [](const std::string& f) { return OnlyOf(f, " ") || f == "#"; }},
    {"in the ignored part", L"19.08.1983#days#@", [](const std::string&) { return true; }},
};

std::wstring Put(const wchar_t* request, const std::wstring& units) {
  std::wstring text;
  for (const wchar_t* p = request; *p != L'\0'; ++p) {
    if (*p == L'@') {
      text += units;
    } else {
      text += *p;
    }
  }
  return text;
}

TEST_F(HostileInput, EveryUnitInEveryPlaceOfTheRequest) {
  // Every unit 1..0xFFFF on its own (so every surrogate unpaired), and
  // surrogate pairs across all high halves.
  std::vector<std::wstring> candidates;
  for (unsigned unit = 1; unit <= 0xFFFF; ++unit)
    candidates.emplace_back(1, static_cast<wchar_t>(unit));
  for (unsigned high = 0xD800; high <= 0xDBFF; ++high)
    candidates.push_back({static_cast<wchar_t>(high), static_cast<wchar_t>(0xDC00 + high % 0x400)});

  bool byteSeen[256] = {};
  std::vector<std::string> wrong;
  for (const std::wstring& units : candidates) {
    const std::string form = CodePageForm(units);
    for (unsigned char byte : form) byteSeen[byte] = true;
    for (const Place& place : kPlaces) {
      const std::wstring text = Put(place.request, units);
      const wchar_t* expected = place.reads(form) ? kSampleAnswer : nullptr;
      const Outcome outcome = Call(plugin_, text.c_str());
      if (!outcome.Is(expected) && wrong.size() < 20)
        wrong.push_back(Printable(units) + " " + place.name + ": " +
                        (expected ? "refused" : "answered") + " (code page form" + Bytes(form) +
                        ")");
    }
  }
  EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);

  // Every byte value the code page gives meaning to reached the module.
  for (unsigned byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    wchar_t unit = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &unit, 1) == 1) {
      EXPECT_TRUE(byteSeen[byte]) << "byte " << byte << " was never tried";
    }
  }
}

}  // namespace
}  // namespace vxqtest
