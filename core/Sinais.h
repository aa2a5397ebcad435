#pragma once
// Ending the program from outside (`kill <pid>`, a system shutdown). SIGTERM
// is turned into a call on the event loop: the program ends between two user
// actions, so a transaction under way is committed or rolled back whole
// before the connections close.
#include <functional>

class QObject;

namespace sinais {

// From now on SIGTERM runs `encerrar` on the event loop (the notifier lives
// with `contexto`). The database client of Firebird installs a SIGTERM
// handler of its own when it first connects, which only drops the
// connections and leaves the program running: call this again after the
// databases are connected, and the last call is the one that answers.
void EncerrarComSIGTERM(QObject* contexto, std::function<void()> encerrar);

}
