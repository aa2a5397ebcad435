#pragma once
// The printout of an authorised NFS-e of a contract title (A4 portrait):
// the company and the client, one line per service of the title, and the
// totals of the invoice with its ISS on the last page. The issue writes it
// as a PDF and prints it; the NFS-e button reprints it.
//
// The caller prepares it (a full pass that runs the band events), runs
// ZerarCampos, and then exports or prints the prepared pages.
#include "fiscal/DocumentoFiscal.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QString>

namespace fiscal {

class TFRel_NFEletronicaServicoContratos {
public:
    // `logotipo`: the municipality's logo picture file; empty prints an empty box.
    TFRel_NFEletronicaServicoContratos(db::Database& banco, qint64 chave2, const QString& logotipo = {});

    report::Report QRNFSe;
    report::MemoryDataSource QServicos;

    void ZerarCampos();
    int Preparar() { return QRNFSe.prepare(); }

    // Running values, for the footer.
    Currency TotalNota() const { return m_total; }
    Currency BaseISS() const { return m_base; }
    Currency ValorISS() const { return m_iss; }
    QStringList Observacoes() const { return m_notas; }

    static inline const QString TextoContinua = QStringLiteral(
        "Esta NFSe é composta por mais de um formulário, a impressão continua na próxima página");

private:
    void abrirQServicos(qint64 chave2);
    void cabecalho(const QString& logotipo);
    void detalhe();
    void rodape();

    db::Database& m_banco;
    Registro m_titulo, m_empresa;
    Currency m_total, m_base, m_iss;
    Exact m_aliquota;   // the rate of the rows with ISS (one title: one rate)
    int m_item = 0;
    bool m_ultima = false;
    QStringList m_notas;
};

}
