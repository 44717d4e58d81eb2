#pragma once
// The relay program: one hidden main window, no document of its own.
#include <memory>

#include "relay/main_frame.h"

class CVoxlinkApp {
 public:
  void InitInstance();

 private:
  std::unique_ptr<CMainFrame> frame_;
};
