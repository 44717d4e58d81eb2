#pragma once
// The trace: one JSON object a line, {"t":ms,"ev":...}. Off unless a sink is
// installed (the headless driver does), so the programs pay one branch.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

using TraceSink = std::function<void(const std::string& line)>;
void TraceSetSink(TraceSink sink);  // empty function turns the trace off
[[nodiscard]] bool TraceOn();

// Builds one line; it is emitted when the builder goes out of scope.
class TraceEvent {
 public:
  explicit TraceEvent(std::string_view ev);
  ~TraceEvent();
  TraceEvent(const TraceEvent&) = delete;
  TraceEvent& operator=(const TraceEvent&) = delete;
  TraceEvent& Str(std::string_view key, std::string_view value);
  TraceEvent& Int(std::string_view key, int64_t value);
  TraceEvent& Num(std::string_view key, double value);
  TraceEvent& Raw(std::string_view key, std::string_view json);  // value already JSON

 private:
  std::string line_;
  bool on_;
};

// An event with no fields.
inline void TraceMark(std::string_view ev) { const TraceEvent line(ev); }

// JSON string literal with quotes and escapes.
[[nodiscard]] std::string JsonQuote(std::string_view s);

}  // namespace platform
