#pragma once
// Which CT-e library the installation uses: [BDados] BibliotecaCTe of the
// ini file ("Local", the stand-in, when the key is missing).
#include "platform/fiscal/BibliotecaCTe.h"

#include <memory>

namespace fiscal {

// The authoriser every call about a CT-e names: the one that authorised it,
// for the issue, the query, the cancellation and the correction letter
// alike. The company's own state is not it (the query takes that as an
// argument of its own).
inline const QString AutorizadorCTe = QStringLiteral("SP");

// A new instance of the configured library; null with the message in
// *erro when no library has the configured name.
std::unique_ptr<bibliotecacte::ICteLibrary> BibliotecaCTeConfigurada(QString* erro = nullptr);

}
