#pragma once
// Ending the program from outside (`kill <pid>`, a system shutdown). SIGTERM
// is turned into a call on the event loop: the program ends between two user
// actions, so a transaction under way is committed or rolled back whole
// before the connections close.
#include <functional>

class QObject;

namespace sinais {

// Called first in main(), before any thread starts: SIGTERM is held back in
// this thread, and so in every thread started from it until
// EncerrarComSIGTERM (the display connection's, a database client's), so
// the signal only ever reaches the main thread and the program's handler.
void ReterSIGTERM();

// From now on SIGTERM runs `encerrar` on the event loop (the notifier lives
// with `contexto`), and the calling thread takes the signal. The database
// layer puts this handler back after the Firebird client, connecting for the
// first time, has put its own in place.
void EncerrarComSIGTERM(QObject* contexto, std::function<void()> encerrar);

// True once SIGTERM has come, noted by the handler itself: the start-up,
// which runs before the event loop, asks between its steps and ends without
// a question or a message.
bool EncerramentoPedido();

}
