// libFuzzer target: arbitrary bytes as "config.dat", through every profile reader. No
// reader may read past the text, and what they take must come from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/profile/profile.h"

namespace {

bool Within(const std::string& field, std::string_view text) {
  return field.empty() || text.find(field) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > profile::kFirstReadMax) return 0;  // the readers never see more
  const std::string copy(reinterpret_cast<const char*>(data), size);
  const std::string_view text(copy);
  std::string first, last, login;
  if (profile::ProfileParseNames(text, first, last) && (!Within(first, text) || !Within(last, text))) __builtin_trap();
  profile::ProfileParseLogin(text, login);
  if (!Within(login, text) || login.find('\0') != std::string::npos) __builtin_trap();
  profile::Fields fields;
  if (profile::ProfileParseFields(text, fields))
    for (const std::string* f : {&fields.firstName, &fields.lastName, &fields.email, &fields.login})
      if (!Within(*f, text) || f->find('\n') != std::string::npos || f->find('`') != std::string::npos)
        __builtin_trap();
  profile::ProfileParseForEditing(text, fields);
  for (const std::string* f : {&fields.firstName, &fields.lastName, &fields.email, &fields.login})
    if (!Within(*f, text)) __builtin_trap();
  return 0;
}
