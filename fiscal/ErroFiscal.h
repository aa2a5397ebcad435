#pragma once
// A fiscal document that cannot be written as its data stands: the message
// (Portuguese, for the clerk) names the field to correct. Nothing has been
// written or sent when it is thrown.
#include "platform/base/Erro.h"

#include <QString>

namespace fiscal {

class ErroFiscal : public ErroComMensagem {
public:
    using ErroComMensagem::ErroComMensagem;
};

}
