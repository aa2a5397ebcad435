/*
 * Lays out a trade bill on one page: company header, invoice boxes, payer block, amount in words
 * and the acceptance text. Free functions draw the parts on a band they are given and enter the
 * variable labels in a hash, so the drawing does not depend on the report class.
 * TFRel_DuplicataCAR calls them once in its constructor, with the company's data fixed from then
 * on. For each bill, DefinirTitulo fills the payer block, and the other named labels are set
 * through Rotulo.
 */
#include "bankcollection/URel_DuplicataCAR.h"

#include <stdexcept>

using report::px;

// Writes the company's data straight into the labels without registering them, so they cannot be
// changed by name later. Heights are fixed; the column positions follow largura.
void CabecalhoDuplicata(report::Band& b, double y, const EmpresaCobranca& e, double x0, double largura)
{
    QFont nome = report::fontePadrao(14, true);
    nome.setItalic(true);
    nome.setUnderline(true);
    b.label(px(x0), px(y), px(largura), px(24), e.RazaoSocial).font = nome;
    QStringList endereco;
    // Empty parts are skipped, so a missing district does not leave two separators in a row.
    for (const QString& p : {e.Endereco, e.Bairro, e.Cidade, e.UF})
        if (!p.isEmpty()) endereco << p;
    // The design's columns, in proportion to the width.
    const double f = largura / 740, meio = 370 * f, a = 250 * f, b2 = 490 * f;
    b.label(px(x0), px(y + 26), px(largura), px(13), endereco.join(QStringLiteral(" - ")));
    b.label(px(x0), px(y + 40), px(meio), px(13), QStringLiteral("EMail: ") + e.Email);
    b.label(px(x0 + meio), px(y + 40), px(meio), px(13), QStringLiteral("CGC: ") + e.CGC);
    b.label(px(x0), px(y + 54), px(a), px(13), QStringLiteral("Inscrição: ") + e.Inscricao);
    b.label(px(x0 + a), px(y + 54), px(b2 - a), px(13), QStringLiteral("Fone: ") + e.Fone);
    b.label(px(x0 + b2), px(y + 54), px(largura - b2), px(13), QStringLiteral("Fax: ") + e.Fax);
    b.line(0, px(y + 70), px(740), 0.3);
}

// Draws the payer block and registers its value labels in r under prefixo plus the field name,
// such as "QRDBCliente". Different prefixes let several blocks share one hash; a repeated prefix
// would replace the entries of the earlier block. Just horizontal measures are scaled, so the
// block stays 126 high at any width.
void BlocoSacadoDuplicata(report::Band& b, double y, const QString& prefixo, QHash<QString, report::Text*>& r,
                          double x0, double largura)
{
    // Designed 740 wide; a narrower block keeps its proportions in smaller type.
    const double f = largura / 740.0;
    const double pontos = f < 1 ? 7 : 8;
    b.box(px(x0), px(y), px(largura), px(126));
    // With x0 = 370 and largura = 370, a title designed at x = 400 lands at 370 + 400 * 0.5 = 570.
    const auto titulo = [&](double x, double yy, double w, const QString& t) {
        b.label(px(x0 + x * f), px(yy), px(w * f), px(13), t).font = report::fontePadrao(pontos, true);
    };
    const auto valor = [&](const QString& nome, double x, double yy, double w) {
        report::Text& t = b.label(px(x0 + x * f), px(yy), px(w * f), px(13), QString());
        t.font = report::fontePadrao(pontos);
        r.insert(prefixo + nome, &t);
    };
    titulo(5, y + 4, 100, QStringLiteral("Nome do sacado:"));
    valor(QStringLiteral("Cliente"), 110, y + 4, 50);
    valor(QStringLiteral("Nome"), 160, y + 4, 575);
    titulo(5, y + 22, 100, QStringLiteral("Endereço:"));
    valor(QStringLiteral("Endereco"), 110, y + 22, 625);
    titulo(5, y + 40, 100, QStringLiteral("Bairro:"));
    valor(QStringLiteral("Bairro"), 110, y + 40, 250);
    titulo(370, y + 40, 65, QStringLiteral("Município:"));
    valor(QStringLiteral("Cidade"), 435, y + 40, 190);
    titulo(630, y + 40, 25, QStringLiteral("UF:"));
    valor(QStringLiteral("UF"), 655, y + 40, 80);
    titulo(5, y + 58, 100, QStringLiteral("CEP:"));
    valor(QStringLiteral("CEP"), 110, y + 58, 130);
    titulo(250, y + 58, 125, QStringLiteral("Praça de pagamento:"));
    valor(QStringLiteral("Praca"), 375, y + 58, 360);
    titulo(5, y + 76, 100, QStringLiteral("Fone:"));
    valor(QStringLiteral("Fone"), 110, y + 76, 250);
    titulo(5, y + 94, 145, QStringLiteral("Insc. C.N.P.J.: (MF) Nº"));
    valor(QStringLiteral("CGC"), 150, y + 94, 240);
    titulo(400, y + 94, 85, QStringLiteral("Insc. Est. Nº"));
    valor(QStringLiteral("Inscricao"), 485, y + 94, 250);
}

// Needs BlocoSacadoDuplicata to have run on the same hash with the same prefix, since pega
// dereferences the stored pointer directly. Each field is assigned even when empty, so nothing of
// the previous payer remains.
void PreencherSacadoDuplicata(QHash<QString, report::Text*>& r, const QString& prefixo, const TituloReceber& t)
{
    const auto pega = [&](const QString& nome) -> report::Text& { return *r.value(prefixo + nome); };
    pega(QStringLiteral("Cliente")).caption = t.Cliente;
    pega(QStringLiteral("Nome")).caption = t.Nome;
    pega(QStringLiteral("Endereco")).caption = t.Endereco;
    pega(QStringLiteral("Bairro")).caption = t.Bairro;
    pega(QStringLiteral("Cidade")).caption = t.Cidade;
    pega(QStringLiteral("UF")).caption = t.UF;
    pega(QStringLiteral("CEP")).caption = t.CEP;
    // The place of payment is taken from the payer's city, so it matches the Cidade label.
    pega(QStringLiteral("Praca")).caption = t.Cidade;
    pega(QStringLiteral("Fone")).caption = t.Fone;
    pega(QStringLiteral("CGC")).caption = t.CGC;
    pega(QStringLiteral("Inscricao")).caption = t.Inscricao;
}

// Draws the fixed texts and registers the variable labels in rotulos under unprefixed names plus
// the "QRDB" payer block. Two bodies sharing one hash would therefore overwrite each other's
// entries.
void CorpoDuplicata(report::Band& b, double dy, const EmpresaCobranca& e, QHash<QString, report::Text*>& rotulos)
{
    // Everything below the company header, `dy` design pixels lower.
    const auto nomeado = [&](const QString& nome, double x, double y, double w, double h) -> report::Text& {
        report::Text& t = b.label(px(x), px(y + dy), px(w), px(h), QString());
        rotulos.insert(nome, &t);
        return t;
    };
    nomeado(QStringLiteral("QRLEmissao01"), 400, 76, 340, 14).alignment = Qt::AlignRight | Qt::AlignVCenter;
    const QStringList colunas = {QStringLiteral("Fatura nº"), QStringLiteral("Valor R$"), QStringLiteral("Duplicata"),
                                 QStringLiteral("Vencimento")};
    const QStringList nomes = {QStringLiteral("QRLFatura01"), QStringLiteral("QRLValor01"),
                               QStringLiteral("QRLDuplicata01"), QStringLiteral("QRLVencimento01")};
    // Four boxes of 185 fill the 740 width, and colunas and nomes must keep the same order. For i
    // = 2 the box starts at 370 and holds the QRLDuplicata01 value at 374, 177 wide.
    for (int i = 0; i < 4; ++i) {
        b.box(px(i * 185), px(96 + dy), px(185), px(36));
        report::Text& t = b.label(px(i * 185), px(97 + dy), px(185), px(14), colunas.at(i));
        t.font = report::fontePadrao(8, true);
        t.alignment = Qt::AlignCenter;
        report::Text& v = nomeado(nomes.at(i), i * 185 + 4, 114, 177, 15);
        v.font = report::fontePadrao(9);
        v.alignment = Qt::AlignCenter;
    }
    nomeado(QStringLiteral("QRLTaxa01"), 0, 138, 740, 14);
    BlocoSacadoDuplicata(b, 158 + dy, QStringLiteral("QRDB"), rotulos);
    b.label(px(5), px(296 + dy), px(110), px(13), QStringLiteral("Valor por extenso:")).font = report::fontePadrao(8, true);
    report::Text& extenso = nomeado(QStringLiteral("QRLExtenso01"), 115, 296, 620, 40);
    // The amount in words may wrap within its 40 pixels, from 296 to 336, which keeps it clear of
    // the acceptance text at 345.
    extenso.wordWrap = true;
    b.label(px(5), px(345 + dy), px(730), px(13),
            QStringLiteral("Reconhecemos a exatidão desta DUPLICATA de VENDA MERCANTIL na  importância  acima,"));
    b.label(px(5), px(359 + dy), px(730), px(13),
            QStringLiteral("que pagarei a ") + e.RazaoSocial + QStringLiteral(", ou a sua ORDEM na praça"));
    b.label(px(5), px(373 + dy), px(730), px(13), QStringLiteral("e vencimento indicado."));
    b.label(px(5), px(430 + dy), px(200), px(13), QStringLiteral("Data: ___/___/___"));
    b.line(px(400), px(428 + dy), px(330));
    b.label(px(400), px(432 + dy), px(330), px(13), QStringLiteral("Ass. sacado")).alignment = Qt::AlignHCenter | Qt::AlignTop;
}

TFRel_DuplicataCAR::TFRel_DuplicataCAR(const EmpresaCobranca& e) : m_empresa(QStringList{QStringLiteral("RazaoSocial")})
{
    title = QStringLiteral("Duplicata");
    setPage(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 8, 10, 8));
    // One company row: one page per call.
    m_empresa.addRow({e.RazaoSocial});
    setDataSource(&m_empresa);
    // The content goes on the page header band, not on a detail band. The lowest item ends at 445,
    // within the 480 set here.
    report::Band& b = pageHeader();
    b.height = px(480);
    CabecalhoDuplicata(b, 0, e);
    CorpoDuplicata(b, 0, e, m_rotulos);
}

report::Text& TFRel_DuplicataCAR::Rotulo(const QString& nome)
{
    report::Text* t = m_rotulos.value(nome);
    if (!t) throw std::out_of_range("rótulo desconhecido na duplicata: " + nome.toStdString());
    return *t;
}

// The prefix must match the one CorpoDuplicata gives the payer block. Invoice number, amount, due
// date and amount in words keep their previous captions until they are set through Rotulo.
void TFRel_DuplicataCAR::DefinirTitulo(const TituloReceber& t) { PreencherSacadoDuplicata(m_rotulos, QStringLiteral("QRDB"), t); }
