#pragma once
// A CT-e library whose answers a test writes: each call takes the next
// answer scripted for it, or, when none is left, the local stand-in's.
// Every call is recorded with its arguments. Instances made by the factory
// share one script, since each operation creates its own instance:
//
//   auto roteiro = std::make_shared<bibliotecacte::RoteiroCTe>();
//   roteiro->consultas.append({.resultado = 105});
//   bibliotecacte::RegistroRoteiro r(roteiro, "Teste");   // setting "Teste" now answers from it
#include "platform/fiscal/BibliotecaCTeLocal.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace bibliotecacte {

struct ChamadaCTe {
    QString metodo;
    QStringList argumentos;   // in the call's order, numbers as text
};

struct RoteiroCTe {
    std::deque<Certificado> certificados;
    std::deque<Suplemento> suplementos;
    std::deque<Envio> envios;
    std::deque<Consulta> consultas;
    std::deque<Evento> cancelamentos;
    std::deque<QString> correcoes;
    std::deque<EventoCorrecao> cartas;
    ConfiguracaoLocal local;          // the stand-in that answers what is not scripted
    QList<ChamadaCTe> chamadas;
    // Run at each call of the QR-code supplement, the send and the query,
    // after it is recorded and before it answers (another workstation acting
    // while the document is at the authority).
    std::function<void(const QString& metodo)> aoChamar;

    QStringList metodos() const;
};

class BibliotecaCTeRoteirizada : public ICteLibrary {
public:
    explicit BibliotecaCTeRoteirizada(std::shared_ptr<RoteiroCTe> roteiro);

    Certificado PegaNomeCertificado(const QString& nome) override;
    Suplemento infCTeSupl(const QString& enderecoQRCode, const QString& chave, int um,
                          const QString& certificado) override;
    Envio EnviaCTe(const QString& autorizador, const QString& documento, const QString& certificado,
                   const QString& versao) override;
    Consulta BuscaCTe(const QString& autorizador, int ambiente, const QString& uf, const QString& lote,
                      const QString& recibo, const QString& certificado, const QString& versao) override;
    Evento CancelaCTEvento(const QString& autorizador, int ambiente, const QString& certificado,
                           const QString& versao, const QString& chave, const QString& protocolo,
                           const QString& motivo) override;
    QString geraInfCorrecao(const QString& grupo, const QString& campo, const QString& valor,
                            const QString& item) override;
    EventoCorrecao EnviaCCe(const QString& autorizador, int ambiente, const QString& certificado,
                            const QString& versao, const QString& chave, const QString& blocoCorrecao, int um,
                            int sequencia, const QString& dataHoraEvento) override;

private:
    std::shared_ptr<RoteiroCTe> m_r;
    BibliotecaCTeLocal m_local;
};

// Registers the script under a setting name for the life of the object.
class RegistroRoteiro {
public:
    RegistroRoteiro(std::shared_ptr<RoteiroCTe> roteiro, QString nome);
    ~RegistroRoteiro();
    RegistroRoteiro(const RegistroRoteiro&) = delete;
    RegistroRoteiro& operator=(const RegistroRoteiro&) = delete;

private:
    QString m_nome;
};

}
