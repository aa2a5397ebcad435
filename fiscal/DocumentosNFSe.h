#pragma once
// The NFS-e documents of one contract title: the RPS (recibo provisório de
// serviços) in the form the company's municipality takes, and the batch
// that carries the signed RPS to the authority.
//
// - a company in "SP": one fixed-column line of 2,490 characters and CR LF,
//   Windows-1252 (the library turns it into the São Paulo batch);
// - a company in "MG": the ABRASF RPS XML in the Minas Gerais form, with a
//   sub-form for the city "Contagem";
// - any other company: the ABRASF RPS XML in the general form.
//
// The XML is UTF-8, one tag per line ended by CR LF, values escaped; the
// batch is one text without line breaks around the signed RPS.
#include "fiscal/Arredondamentos.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace fiscal {

// What the documents, the issue and the printout read of a title, its
// client (the billing address kept in the client's reused columns), its
// service and the company row.
struct DadosNFSe {
    qint64 chave2 = 0;
    QString documento, nfse, nfseImpressa, reciboNFe, loteNFe;
    QDateTime envioNFSe;                         // an issue under way since then; invalid: none
    Currency valor;
    // client
    QString cliente, nome, cgc, inscricao, dsp, tipoCliente, ibgeCidade, email;
    QString endereco, bairro, cidade, uf, cep;   // billing address
    // service
    QString descricaoServico;
    double iss = 0;                              // rate in percent
    // company
    QString imEmpresa, serieNF, simples, cnae, cgcEmpresa, cidadeEmpresa, ibgeEmpresa, ufEmpresa;
    QString emailEmpresa, fantasia;
};

// Throws ErroFiscal when the title or the company row does not exist.
DadosNFSe LerDadosNFSe(db::Database& banco, qint64 chave2);

enum class FormaNFSe { Geral, MinasGerais, Contagem, SaoPaulo };
FormaNFSe FormaDaEmpresa(const DadosNFSe& d);

// The values of the service: total = the title's value; ISS = total × the
// service's rate ÷ 100 to the cent (halves to even); rate = the
// service's rate ÷ 100 to four places (0 without a total), written in the
// XML with two to four decimals (0.05, 0.025) and in the São Paulo line as
// its five digits with four implied decimals (00500, 00250); the
// description without accents.
inline constexpr int CasasAliquotaNFSe = arredondamento::AliquotaNFSe.casas;
struct ValoresNFSe {
    Currency total, valorIss;
    Exact aliquota;
    QString discriminacao;
};
ValoresNFSe ValoresServicoNFSe(const DadosNFSe& d);

// The window's accent table: 22 letters, "&" -> "E", "°" -> " ".
QString AcentuacaoNFSe(const QString& texto);

// What keeps the RPS XML of the title from being valid against the
// municipality's schema, each named for the clerk: the client's billing
// street, district, state and CEP and its city's IBGE code, which the
// schema takes only filled (an empty element is refused). The São Paulo
// line takes blanks instead. Empty when the RPS can be written; checked
// before the title takes its RPS number.
QStringList CamposFaltandoNFSe(const DadosNFSe& d);
QString MensagemCamposFaltandoNFSe(const QStringList& faltam);

// The RPS XML of the general or Minas Gerais form (by the company's state
// and city); not for a company in "SP".
QByteArray RpsXml(const DadosNFSe& d, QDate hoje);
// The batch around the signed RPS; `numeroLote` is the batch number.
QByteArray LoteRpsXml(const DadosNFSe& d, qint64 numeroLote, const QString& rpsAssinado);
// The batch number as the documents write it: 15 digits.
QString NumeroLoteNFSe(qint64 numeroLote);

// The São Paulo RPS line with its CR LF. Throws ErroFiscal naming the
// field when a number does not fit its width.
QByteArray LinhaRpsSaoPaulo(const DadosNFSe& d, QDate hoje);
inline constexpr int TamanhoLinhaRpsSaoPaulo = 2490;

}
