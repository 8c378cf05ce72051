// The plain parts of a child's report channel (ChildProcess_win32.h): the
// quoting of its command line, the text of the environment variable that
// hands it the channel, and the filter that keeps its records out of all
// the bytes its pipe carries. Portable: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxq::host {

// One argument quoted so that the C run-time's parser (and
// CommandLineToArgvW) give it back unchanged.
std::u16string QuoteArgument(const std::u16string& arg);

// The environment variable that hands a child its channel.
inline constexpr char16_t kReportVariable[] = u"VXQ_REPORT";

// The channel as the environment variable holds it: "HANDLE KEY", the
// handle value of the pipe's write end in decimal and the key, 32
// upper-case hex digits.
struct ReportChannel {
  std::uint64_t handle = 0;
  std::string key;  // the hex digits, without the space that follows them in a record
};
std::u16string ReportChannelText(const ReportChannel& channel);
// Nothing when `text` is not of that form.
std::optional<ReportChannel> ParseReportChannel(std::u16string_view text);

// An environment block as CreateProcessW takes it with
// CREATE_UNICODE_ENVIRONMENT ("NAME=VALUE" entries, each ending in a NUL,
// and one more NUL): `current` (a block in that form, or empty) with each
// entry "NAME=VALUE" of `added` in place of the entries of that NAME.
std::u16string EnvironmentWith(std::u16string_view current,
                               const std::vector<std::u16string>& added);

// Splits a byte stream into lines and keeps the ones that begin with
// `prefix`, without it, holding no other line: once the start of a line
// differs from the prefix, the rest of that line is dropped as it comes.
// At most `maxKept` bytes of records are kept: a record that would go past
// them is dropped.
class RecordFilter {
 public:
  RecordFilter(std::string prefix, std::vector<std::string>& records, std::size_t maxKept)
      : prefix_(std::move(prefix)), records_(records), maxKept_(maxKept) {}

  void Feed(const char* bytes, std::size_t count);

  // The last line, when the stream does not end with a line end.
  void Finish();

 private:
  void EndLine();

  std::string prefix_;
  std::vector<std::string>& records_;
  std::size_t maxKept_;
  std::size_t kept_ = 0;
  std::string line_;       // the line so far, while it may still begin with the prefix
  bool dropping_ = false;  // the line so far does not begin with the prefix
};

}  // namespace vxq::host
