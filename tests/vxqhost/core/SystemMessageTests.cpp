// A system error as messages show it: the system's own line end gone, its
// unfilled place for a file's name said in words.
#include <gtest/gtest.h>

#include "vxqhost/core/SystemMessage.h"

namespace vxq::host {
namespace {

TEST(SystemErrorText, ShowsTheCodeAndTheSystemsSentenceCleanedUp) {
  const struct {
    std::uint32_t code;
    std::u16string said, shown;
  } cases[] = {
      {2, u"The system cannot find the file specified.\r\n",
       u"(error 2: The system cannot find the file specified.)"},
      {193, u"%1 is not a valid Win32 application. \r\n",
       u"(error 193: the file is not a valid Win32 application.)"},
      {1114, u"Не удалось выполнить процедуру инициализации библиотеки DLL.\r\n",
       u"(error 1114: Не удалось выполнить процедуру инициализации библиотеки DLL.)"},
      {317, u"", u"(error 317)"},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.code, c.said), c.shown) << c.code;
}

}  // namespace
}  // namespace vxq::host
