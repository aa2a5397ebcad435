#pragma once
// A fiscal document that cannot be written as its data stands: the message
// (Portuguese, for the clerk) names the field to correct. Nothing has been
// written or sent when it is thrown.
#include <QString>
#include <stdexcept>

namespace fiscal {

class ErroFiscal : public std::runtime_error {
public:
    explicit ErroFiscal(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

}
