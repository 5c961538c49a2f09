#pragma once
// Standard output and error of a program built without a console window: inherited handles
// (pipes, files, a console), else the console of the parent process when there is one.
#include <windows.h>

#include <string_view>

namespace vp {

// An inherited standard handle that leads somewhere (a pipe, a file or a console).
bool IsUsableHandle(HANDLE h);

class ConsoleOut {
 public:
  // `may_attach`: attach to the parent's console when nothing was inherited.
  void Init(bool may_attach);
  void Out(std::string_view s) { Write(out_, s); }
  void Err(std::string_view s) { Write(err_ ? err_ : out_, s); }
  bool attached() const { return attached_; }

 private:
  static void Write(HANDLE h, std::string_view s);
  HANDLE out_ = nullptr, err_ = nullptr;
  bool attached_ = false;
};

}  // namespace vp
