// "KVGP Command Suite" 1: command numbers, menus and enabling.
#include "kvhost/Host.h"

namespace {
using kvhost::Host;

// Returns null for a number that has no entry and, unlike SetEnabled, never creates one. The menu
// calls turn that null into a bad-parameter error.
kvhost::MenuCommand* Find(KVGP_Command command) {
  auto& commands = Host::Get().Shell().commands;
  auto it = commands.find(command);
  return it == commands.end() ? nullptr : &it->second;
}

KVGP_Err GetUniqueCommand(KVGP_Command* commandP) {
  KVHOST_ENTER("Command.GetUniqueCommand");
  if (!commandP) return KVGP_Err_BAD_PARAMETER;
  auto& shell = Host::Get().Shell();
  // The counter only moves forward here, so removing a command from its menu does not free its
  // number. If nextCommand is 100, the caller gets 100 and the next one 101.
  const KVGP_Command id = shell.nextCommand++;
  // Creating the entry now is what makes Find succeed later; without it, inserting or renaming the
  // new command would be refused.
  shell.commands[id].id = id;
  *commandP = id;
  return KVGP_Err_NONE;
}

KVGP_Err InsertMenuCommand(KVGP_Command command, const char* nameZ, KVGP_MenuID menuID, int32_t position) {
  KVHOST_ENTER("Command.InsertMenuCommand");
  kvhost::MenuCommand* c = Find(command);
  if (!c || !nameZ) return KVGP_Err_BAD_PARAMETER;
  // Both checks come before the first write, so a refused call changes nothing. A command has one
  // place: inserting it again overwrites its menu and position.
  c->inMenu = true;
  c->label = Host::Localize(nameZ);
  c->menu = menuID;
  c->position = position;
  return KVGP_Err_NONE;
}

KVGP_Err RemoveMenuCommand(KVGP_Command command) {
  KVHOST_ENTER("Command.RemoveMenuCommand");
  kvhost::MenuCommand* c = Find(command);
  if (!c) return KVGP_Err_BAD_PARAMETER;
  // Only the flag is cleared. The entry keeps its label, place and enabled state, and its number
  // stays known, so the command can be inserted again.
  c->inMenu = false;
  return KVGP_Err_NONE;
}

KVGP_Err SetMenuCommandName(KVGP_Command command, const char* nameZ) {
  KVHOST_ENTER("Command.SetMenuCommandName");
  kvhost::MenuCommand* c = Find(command);
  if (!c || !nameZ) return KVGP_Err_BAD_PARAMETER;
  // The label changes whether or not the command is in a menu at the moment; inMenu is left alone.
  c->label = Host::Localize(nameZ);
  return KVGP_Err_NONE;
}

KVGP_Err SetEnabled(KVGP_Command command, bool enabled) {
  // Host commands (not handed out by this suite) are known once touched.
  auto& c = Host::Get().Shell().commands[command];
  // An entry just created by the lookup above does not carry its own number yet.
  c.id = command;
  c.enabled = enabled;
  return KVGP_Err_NONE;
}

KVGP_Err EnableCommand(KVGP_Command command) {
  KVHOST_ENTER("Command.EnableCommand");
  return SetEnabled(command, true);
}

KVGP_Err DisableCommand(KVGP_Command command) {
  KVHOST_ENTER("Command.DisableCommand");
  return SetEnabled(command, false);
}

KVGP_Err CheckMarkMenuCommand(KVGP_Command command, KVGP_Boolean) {
  KVHOST_ENTER("Command.CheckMarkMenuCommand");
  return Find(command) ? KVGP_Err_NONE : KVGP_Err_BAD_PARAMETER;
}

KVGP_Err DoCommand(KVGP_Command command) {
  KVHOST_ENTER("Command.DoCommand");
  // RunCommand returns a pair, and only its error half reaches the plug-in.
  return Host::Get().RunCommand(command).first;
}

// The initialiser is positional and must follow the member order of KVGP_CommandSuite1. Remove,
// Enable, Disable and DoCommand share one signature, so swapping them would still compile.
const KVGP_CommandSuite1 kSuite = {GetUniqueCommand, InsertMenuCommand, RemoveMenuCommand,    SetMenuCommandName,
                                   EnableCommand,    DisableCommand,    CheckMarkMenuCommand, DoCommand};
const kvhost::SuiteRegistration kRegistration(kKVGPCommandSuite, kKVGPCommandSuiteVersion1, &kSuite);
}  // namespace
