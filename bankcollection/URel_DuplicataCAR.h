#pragma once
// The default duplicata of a receivable title: the company header, the
// invoice, value, duplicata and due-date columns, the payer block and the
// acceptance text, one letter page per call.
#include "bankcollection/TituloCobranca.h"
#include "platform/report/Report.h"

#include <QHash>

class TFRel_DuplicataCAR : public report::Report {
public:
    explicit TFRel_DuplicataCAR(const EmpresaCobranca& empresa);

    // Labels by name; the caller sets QRLEmissao01, QRLFatura01, QRLValor01,
    // QRLDuplicata01, QRLVencimento01, QRLExtenso01 and QRLTaxa01.
    report::Text& Rotulo(const QString& nome);
    // The payer block: the title's client and billing address.
    void DefinirTitulo(const TituloReceber& titulo);

private:
    QHash<QString, report::Text*> m_rotulos;
    report::MemoryDataSource m_empresa;
};

// The company header of the duplicata pages: name, address, e-mail, tax
// numbers and phones, from `y` (design pixels) on `banda`.
// `x0` and `largura`: a narrower header right of a logo.
void CabecalhoDuplicata(report::Band& banda, double y, const EmpresaCobranca& empresa, double x0 = 0,
                        double largura = 740);

// The payer block of the duplicata pages from `y` (from `x`, `largura` wide): labels named
// <prefixo>Cliente, Nome, Endereco, Bairro, Cidade, UF, CEP, Praca, Fone,
// CGC, Inscricao, kept in `rotulos`.
void BlocoSacadoDuplicata(report::Band& banda, double y, const QString& prefixo,
                          QHash<QString, report::Text*>& rotulos, double x = 0, double largura = 740);
void PreencherSacadoDuplicata(QHash<QString, report::Text*>& rotulos, const QString& prefixo,
                              const TituloReceber& titulo);

// The duplicata below the company header (from `dy` design pixels lower):
// the date of issue, the four title cells, the interest line, the payer
// block, the amount in words and the acceptance with its signature; the
// labels QRLEmissao01, QRLFatura01, QRLValor01, QRLDuplicata01,
// QRLVencimento01, QRLTaxa01, QRLExtenso01 and the payer's go to `rotulos`.
void CorpoDuplicata(report::Band& banda, double dy, const EmpresaCobranca& empresa,
                    QHash<QString, report::Text*>& rotulos);
