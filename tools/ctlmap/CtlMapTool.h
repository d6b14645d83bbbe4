#pragma once
// The commands of ctlmap on the MIDI control maps of a data folder (the maps in DIR/control, where
// the plug-in reads them) or of a control folder named directly:
//   list                              the maps: name, id, and "default" on the default map
//   list MAP                          the assignments of one map
//   create NAME                       a new empty map; an existing name is refused
//   duplicate NAME NEW                a copy of NAME named NEW
//   select NAME                       makes NAME the default map
//   assign MAP cc|nrpn NUMBER PARAM   binds controller 0..127 or NRPN 0..16383 to PARAM, an id
//                                     0..264 or a parameter's name
//   range MAP PARAM MIN MAX           the range of PARAM's binding, each bound from 0 to 1
//   remove NAME
// Changes are written when the tool ends. Exit status: 0 done, 1 failed (a folder that cannot be
// read or is no data folder too), 2 wrong usage (a --data folder or a --folder to list that does not
// exist too).

#include <iosfwd>
#include <string>
#include <vector>

class ControlMapRepository;

class CtlMapTool {
 public:
  CtlMapTool(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  // arguments: everything after the program name.
  int run(const std::vector<std::string>& arguments);

 private:
  int execute(const std::vector<std::string>& arguments);
  // A data folder that holds neither a library nor control maps is refused unless `create`.
  static void openDataFolder(const std::string& data, bool create);
  // Whether the control folder is there: false when nothing is; a failure when it cannot be
  // listed.
  static bool controlFolderIsThere(const std::string& folder);
  void apply(ControlMapRepository& repository, const std::vector<std::string>& command);
  void list(ControlMapRepository& repository);
  void listAssignments(ControlMapRepository& repository, const std::string& name);
  void create(ControlMapRepository& repository, const std::string& name);
  void duplicate(ControlMapRepository& repository, const std::string& name, const std::string& newName);
  void assign(ControlMapRepository& repository, const std::vector<std::string>& command);
  void range(ControlMapRepository& repository, const std::vector<std::string>& command);

  std::ostream& out_;
  std::ostream& err_;
};
