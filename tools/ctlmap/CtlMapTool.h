#pragma once
// The commands of ctlmap on one control folder (made when missing):
//   list                              the configurations: name, id, and "default" on the default
//   create NAME                       a new empty configuration (an existing one is emptied)
//   duplicate NAME NEW                a copy of NAME named NEW
//   select NAME                       makes NAME the default configuration
//   assign NAME cc|nrpn NUMBER PARAM  binds controller 0..127 or NRPN 0..16383 to PARAM 0..264
//   range NAME PARAM MIN MAX          the range of PARAM's binding
//   remove NAME
// Changes are written when the tool ends. Exit status: 0 done, 1 failed, 2 wrong usage.

#include <iosfwd>
#include <string>
#include <vector>

class ControlMapRepository;

class CtlMapTool {
 public:
  static constexpr int kOk = 0;
  static constexpr int kFailure = 1;
  static constexpr int kUsage = 2;

  CtlMapTool(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  // arguments: everything after the program name.
  int run(const std::vector<std::string>& arguments);

 private:
  int usage();
  int execute(ControlMapRepository& repository, const std::vector<std::string>& command);
  int list(ControlMapRepository& repository);
  int create(ControlMapRepository& repository, const std::string& name);
  int duplicate(ControlMapRepository& repository, const std::string& name, const std::string& newName);
  int assign(ControlMapRepository& repository, const std::vector<std::string>& command);
  int range(ControlMapRepository& repository, const std::vector<std::string>& command);

  std::ostream& out_;
  std::ostream& err_;
};
