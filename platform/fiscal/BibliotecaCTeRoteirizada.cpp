/*
 * Records each library call in a shared script, then answers with the next scripted result for
 * that method or, when its queue is empty, with the local implementation's. Each method has its
 * own queue, so answers for one do not shift those of another. Instances made by the registered
 * factory share the script, so queues and the call list carry on from one operation to the next.
 * RegistroRoteiro ties the registration to its own lifetime.
 */
#include "platform/fiscal/BibliotecaCTeRoteirizada.h"

namespace bibliotecacte {

namespace {

// Takes answers first in, first out, and each is used once. padrao runs only when the queue is
// empty, so a scripted answer skips the local checks altogether. The front is moved out before
// pop_front destroys it.
template <class T, class F>
T proximaResposta(std::deque<T>& fila, F&& padrao)
{
    if (fila.empty()) return padrao();
    T r = std::move(fila.front());
    fila.pop_front();
    return r;
}

}

// Gives the names in call order with repeats kept, so a test can compare the exact sequence of
// calls.
QStringList RoteiroCTe::metodos() const
{
    QStringList m;
    for (const ChamadaCTe& c : chamadas) m << c.metodo;
    return m;
}

// m_local is built from m_r, not from the parameter, which has been moved from by then; m_r must
// therefore stay declared before m_local. The script must not be null. Its local configuration is
// copied here, so later changes to it reach only new instances.
BibliotecaCTeRoteirizada::BibliotecaCTeRoteirizada(std::shared_ptr<RoteiroCTe> roteiro)
    : m_r(std::move(roteiro)), m_local(m_r->local)
{
}

Certificado BibliotecaCTeRoteirizada::PegaNomeCertificado(const QString& nome)
{
    m_r->chamadas.append({QStringLiteral("PegaNomeCertificado"), {nome}});
    return proximaResposta(m_r->certificados, [&] { return m_local.PegaNomeCertificado(nome); });
}

Suplemento BibliotecaCTeRoteirizada::infCTeSupl(const QString& endereco, const QString& chave, int um,
                                                const QString& certificado)
{
    m_r->chamadas.append({QStringLiteral("infCTeSupl"), {endereco, chave, QString::number(um), certificado}});
    // The hook runs before the queue is looked at, so an answer it adds to an empty queue is the
    // one this call returns. It can already see the call in chamadas.
    if (m_r->aoChamar) m_r->aoChamar(QStringLiteral("infCTeSupl"));
    return proximaResposta(m_r->suplementos, [&] { return m_local.infCTeSupl(endereco, chave, um, certificado); });
}

Envio BibliotecaCTeRoteirizada::EnviaCTe(const QString& autorizador, const QString& documento,
                                         const QString& certificado, const QString& versao)
{
    m_r->chamadas.append({QStringLiteral("EnviaCTe"), {autorizador, documento, certificado, versao}});
    if (m_r->aoChamar) m_r->aoChamar(QStringLiteral("EnviaCTe"));
    return proximaResposta(m_r->envios,
                           [&] { return m_local.EnviaCTe(autorizador, documento, certificado, versao); });
}

Consulta BibliotecaCTeRoteirizada::BuscaCTe(const QString& autorizador, int ambiente, const QString& uf,
                                            const QString& lote, const QString& recibo, const QString& certificado,
                                            const QString& versao)
{
    m_r->chamadas.append({QStringLiteral("BuscaCTe"),
                          {autorizador, QString::number(ambiente), uf, lote, recibo, certificado, versao}});
    if (m_r->aoChamar) m_r->aoChamar(QStringLiteral("BuscaCTe"));
    return proximaResposta(m_r->consultas, [&] {
        return m_local.BuscaCTe(autorizador, ambiente, uf, lote, recibo, certificado, versao);
    });
}

Evento BibliotecaCTeRoteirizada::CancelaCTEvento(const QString& autorizador, int ambiente,
                                                 const QString& certificado, const QString& versao,
                                                 const QString& chave, const QString& protocolo,
                                                 const QString& motivo)
{
    m_r->chamadas.append({QStringLiteral("CancelaCTEvento"),
                          {autorizador, QString::number(ambiente), certificado, versao, chave, protocolo, motivo}});
    return proximaResposta(m_r->cancelamentos, [&] {
        return m_local.CancelaCTEvento(autorizador, ambiente, certificado, versao, chave, protocolo, motivo);
    });
}

QString BibliotecaCTeRoteirizada::geraInfCorrecao(const QString& grupo, const QString& campo, const QString& valor,
                                                  const QString& item)
{
    m_r->chamadas.append({QStringLiteral("geraInfCorrecao"), {grupo, campo, valor, item}});
    return proximaResposta(m_r->correcoes, [&] { return m_local.geraInfCorrecao(grupo, campo, valor, item); });
}

EventoCorrecao BibliotecaCTeRoteirizada::EnviaCCe(const QString& autorizador, int ambiente,
                                                  const QString& certificado, const QString& versao,
                                                  const QString& chave, const QString& bloco, int um, int sequencia,
                                                  const QString& dataHoraEvento)
{
    // The record holds even the arguments the local implementation ignores, such as autorizador
    // and um, so tests can check what callers pass.
    m_r->chamadas.append({QStringLiteral("EnviaCCe"),
                          {autorizador, QString::number(ambiente), certificado, versao, chave, bloco,
                           QString::number(um), QString::number(sequencia), dataHoraEvento}});
    return proximaResposta(m_r->cartas, [&] {
        return m_local.EnviaCCe(autorizador, ambiente, certificado, versao, chave, bloco, um, sequencia,
                                dataHoraEvento);
    });
}

RegistroRoteiro::RegistroRoteiro(std::shared_ptr<RoteiroCTe> roteiro, QString nome) : m_nome(std::move(nome))
{
    // The factory holds a copy of the shared pointer, which keeps the script alive while the name
    // is registered.
    RegistrarBibliotecaCTe(m_nome, [roteiro] { return std::make_unique<BibliotecaCTeRoteirizada>(roteiro); });
}

RegistroRoteiro::~RegistroRoteiro()
{
    // An empty factory removes the name. Instances already made keep working, as each owns a share
    // of the script.
    RegistrarBibliotecaCTe(m_nome, {});
}

}
