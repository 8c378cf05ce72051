/*
 * Prepares the command line, channel text and environment block for a child process, and sifts
 * records out of a byte stream. ParseReportChannel reads back what ReportChannelText writes.
 * RecordFilter gathers a line across calls of Feed until its line end; Finish must follow the last
 * Feed, or an unended last line is lost.
 */
#include "vxqhost/core/ReportChannel.h"

#include <algorithm>

#include "host/core/Utf8.h"

namespace vxq::host {

std::u16string QuoteArgument(const std::u16string& arg) {
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string::npos) return arg;
  // Backslashes count only in front of a quote, where they are doubled.
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two stand for the backslash and the third
    // escapes the quote. Before other characters the run is written as it was.
    quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  // A run at the end stands before the closing quote, so it is doubled or it would escape that
  // quote.
  quoted.append(backslashes * 2, u'\\');
  return quoted + u"\"";
}

std::u16string ReportChannelText(const ReportChannel& channel) {
  return Ascii(std::to_string(channel.handle) + " " + channel.key);
}

std::optional<ReportChannel> ParseReportChannel(std::u16string_view text) {
  constexpr std::size_t kKeyDigits = 32;
  const std::size_t space = text.find(u' ');
  if (space == std::u16string_view::npos || space == 0 || text.size() - space - 1 != kKeyDigits)
    return std::nullopt;
  ReportChannel channel;
  for (std::size_t i = 0; i < space; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    channel.handle = channel.handle * 10 + static_cast<std::uint64_t>(text[i] - u'0');
  }
  for (std::size_t i = space + 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return std::nullopt;
    channel.key.push_back(static_cast<char>(c));
  }
  return channel;
}

std::u16string EnvironmentWith(std::u16string_view current,
                               const std::vector<std::u16string>& added) {
  std::u16string block;
  while (!current.empty() && current.front() != u'\0') {
    const std::u16string_view entry = current.substr(0, current.find(u'\0'));
    current.remove_prefix(std::min(current.size(), entry.size() + 1));
    bool replaced = false;
    // The names are compared with their "=", so that adding "AB=1" does not replace an entry
    // "ABC=2".
    for (const std::u16string& add : added)
      replaced = replaced || entry.substr(0, add.find(u'=') + 1) ==
                                 std::u16string_view(add).substr(0, add.find(u'=') + 1);
    if (!replaced) block.append(entry).push_back(u'\0');
  }
  for (const std::u16string& add : added) block.append(add).push_back(u'\0');
  block.push_back(u'\0');
  return block;
}

void RecordFilter::Feed(const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      EndLine();
      continue;
    }
    if (dropping_) continue;
    line_.push_back(c);
    // Only the newest character needs comparing, as a line whose earlier ones differed is already
    // being dropped.
    const bool prefixDiffers =
        line_.size() <= prefix_.size() && line_.back() != prefix_[line_.size() - 1];
    // The prefix counts towards the limit as well: with a prefix of 33 bytes, a record of 10 uses
    // up 43.
    if (prefixDiffers || kept_ + line_.size() > maxKept_) {
      dropping_ = true;
      line_.clear();
    }
  }
}

void RecordFilter::Finish() {
  if (!line_.empty()) EndLine();
}

void RecordFilter::EndLine() {
  // A line that ends within the prefix is no record; one that is exactly the prefix gives an empty
  // record.
  if (!dropping_ && line_.size() >= prefix_.size()) {
    kept_ += line_.size();
    records_.push_back(line_.substr(prefix_.size()));
  }
  line_.clear();
  dropping_ = false;
}

}  // namespace vxq::host
