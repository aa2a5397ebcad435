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
void CabecalhoDuplicata(report::Band& banda, double y, const EmpresaCobranca& empresa);

// The payer block of the duplicata pages from `y` (from `x`, `largura` wide): labels named
// <prefixo>Cliente, Nome, Endereco, Bairro, Cidade, UF, CEP, Praca, Fone,
// CGC, Inscricao, kept in `rotulos`.
void BlocoSacadoDuplicata(report::Band& banda, double y, const QString& prefixo,
                          QHash<QString, report::Text*>& rotulos, double x = 0, double largura = 740);
void PreencherSacadoDuplicata(QHash<QString, report::Text*>& rotulos, const QString& prefixo,
                              const TituloReceber& titulo);
