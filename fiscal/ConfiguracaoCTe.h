#pragma once
// Which CT-e library the installation uses: [BDados] BibliotecaCTe of the
// ini file ("Local", the stand-in, when the key is missing).
#include "platform/fiscal/BibliotecaCTe.h"

#include <memory>

namespace fiscal {

// A new instance of the configured library; null with the message in
// *erro when no library has the configured name.
std::unique_ptr<bibliotecacte::ICteLibrary> BibliotecaCTeConfigurada(QString* erro = nullptr);

}
