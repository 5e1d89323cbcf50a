#pragma once

class Database;

namespace read_only_guard {

// While a shared book is open with its access password alone, the connection refuses every
// change to entries, groups and roster and to the password and sharing settings; the selection
// and the main window's own settings still change. Ends with the connection.
void install(Database& db);

}  // namespace read_only_guard
