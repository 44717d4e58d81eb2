/*
 * Builds trace lines as JSON text and hands them to one shared sink. A TraceEvent opens the object
 * in its constructor, its field methods append to the same string, and the destructor closes the
 * brace and calls the sink. An event built while no sink is installed stays empty and emits
 * nothing.
 */
#include "platform/trace.h"

#include <cstdio>

#include "platform/clock.h"

namespace platform {
namespace {
TraceSink sink;
}

void TraceSetSink(TraceSink s) { sink = std::move(s); }
bool TraceOn() { return static_cast<bool>(sink); }

std::string JsonQuote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast keeps bytes from 0x80 up out of this branch where char is signed.
        if (static_cast<unsigned char>(c) < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
          out += esc;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

TraceEvent::TraceEvent(std::string_view ev) : on_(TraceOn()) {
  if (!on_) return;
  line_ = "{\"t\":";
  line_ += std::to_string(ClockNowMs());
  line_ += ",\"ev\":";
  line_ += JsonQuote(ev);
}

TraceEvent::~TraceEvent() {
  // Tested again because the sink may have been removed since construction, and calling an empty
  // std::function throws.
  if (!on_ || !sink) return;
  line_ += '}';
  sink(line_);
}

TraceEvent& TraceEvent::Str(std::string_view key, std::string_view value) {
  if (on_) Raw(key, JsonQuote(value));
  return *this;
}

TraceEvent& TraceEvent::Int(std::string_view key, int64_t value) {
  if (on_) Raw(key, std::to_string(value));
  return *this;
}

TraceEvent& TraceEvent::Num(std::string_view key, double value) {
  if (!on_) return *this;
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return Raw(key, text);
}

TraceEvent& TraceEvent::Raw(std::string_view key, std::string_view json) {
  if (!on_) return *this;
  line_ += ',';
  line_ += JsonQuote(key);
  line_ += ':';
  line_ += json;
  return *this;
}

}  // namespace platform
