#pragma once
// The local stand-in of the CT-e library: answers every call as the tax
// authority's service would answer a well-formed request, without any
// network or certificate store, so the whole issue, cancellation and
// correction road runs on a workstation without the outside component.
// State between calls travels in the texts the callers hand back (the batch
// text carries the document), as each operation creates its own instance.
//
// Codes: infCTeSupl 6200, or 6201 (key not 44 digits) / 6202 (no query
// address); EnviaCTe 103, or 215 (no document) / 280 (no certificate);
// BuscaCTe 100, or 215 (batch without document) / 248 (no receipt);
// CancelaCTEvento 135, or 236 (key) / 222 (protocol) / 215 (reason shorter
// than 15 characters); EnviaCCe 135, or 236 (key) / 215 (no correction
// block) / 580 (sequence outside 1-20); PegaNomeCertificado 0 with the
// configured name, or 5403 when none is configured.
#include "platform/fiscal/BibliotecaCTe.h"
#include "platform/fiscal/ServicoFiscalLocal.h"

#include <QDateTime>

namespace bibliotecacte {

struct ConfiguracaoLocal {
    QString certificado = QStringLiteral("CERTIFICADO LOCAL");
    std::function<QDateTime()> relogio;   // empty: the machine's clock
};

// The configuration the "Local" factory gives its instances.
void DefinirConfiguracaoLocal(const ConfiguracaoLocal& c);

class BibliotecaCTeLocal : public ICteLibrary, private servicofiscal::ServicoFiscalLocal {
public:
    explicit BibliotecaCTeLocal(ConfiguracaoLocal c = {});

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

    // The numbers the stand-in gives a document's key (15 digits each).
    static QString ReciboDe(const QString& chave);
    static QString ProtocoloDe(const QString& chave);

private:
    // The clock's time as the authority writes it.
    QString quando() const;
    ConfiguracaoLocal m_cfg;
};

}
