#pragma once
// The one base of the errors whose text is meant for the clerk: the database
// layer's, a fixed-width record's, a fiscal document's, a file layout's.
// mensagem() is that text, in Portuguese, as the error dialog shows it;
// what() holds the same text, or more for a log (the database adds the
// driver's own words there).
#include <QString>
#include <stdexcept>

class ErroComMensagem : public std::runtime_error {
public:
    explicit ErroComMensagem(const QString& mensagem) : ErroComMensagem(mensagem, mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

protected:
    // `registro` is what() gives: the message with what only a log needs.
    ErroComMensagem(const QString& mensagem, const QString& registro)
        : std::runtime_error(registro.toStdString()), m_mensagem(mensagem)
    {
    }

private:
    QString m_mensagem;
};
