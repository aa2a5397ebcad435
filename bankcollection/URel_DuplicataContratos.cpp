/*
 * Lays out a one-page Letter duplicata for a single contract title and fills it from a stored copy
 * of that title. The constructor does all the work in order: the company header and body create
 * the labels and register them by name in m_rotulos, then the payer block and title cells are
 * filled through that map. The before-print handler writes the title cells again when the band
 * prints.
 */
#include "bankcollection/URel_DuplicataContratos.h"

#include "bankcollection/FormularioTexto.h"
#include "bankcollection/URel_DuplicataCAR.h"
#include "core/Rotinas.h"
#include "platform/format/Formato.h"
#include "platform/ini/IniFile.h"

#include <stdexcept>

using report::px;

TFRel_DuplicataContratos::TFRel_DuplicataContratos(const EmpresaCobranca& e, const TituloReceber& t,
                                                   const QString& logo)
    : m_titulo(t), m_empresa(QStringList{QStringLiteral("RazaoSocial")})
{
    title = QStringLiteral("FRel_DuplicataContratos");
    setPage(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 8, 10, 8));
    // The company table has one row: the band prints once.
    m_empresa.addRow({e.RazaoSocial});
    setDataSource(&m_empresa);
    report::Band& b = pageHeader();
    b.height = px(507);
    // A path made only of blanks counts as no logo, as does the value that NaoConfigurado
    // recognises.
    const bool comLogo = !logo.trimmed().isEmpty() && !IniFile::NaoConfigurado(logo);
    // m_imagem stays null without a logo, so callers of QRImagem must test it.
    if (comLogo) m_imagem = &b.image(0, 0, px(105), px(105), logo);
    // Beside the logo box, and the rest below it.
    CabecalhoDuplicata(b, 0, e, 110, 630);
    CorpoDuplicata(b, 30, e, m_rotulos);
    // The labels must exist first: CorpoDuplicata puts the QRDB payer labels in m_rotulos. They
    // are filled only here, not in the handler.
    PreencherSacadoDuplicata(m_rotulos, QStringLiteral("QRDB"), t);
    b.beforePrint = [this](report::Band&, bool&) { PageHeaderBand1BeforePrint(); };
    // Runs once now so the captions can be read through Rotulo before anything is prepared; the
    // print run writes the same text from m_titulo.
    PageHeaderBand1BeforePrint();
}

report::Text& TFRel_DuplicataContratos::Rotulo(const QString& nome)
{
    // value() yields a null pointer for an unknown name and adds no entry, so a misspelt name ends
    // in the exception.
    report::Text* t = m_rotulos.value(nome);
    if (!t) throw std::out_of_range("rótulo desconhecido na duplicata: " + nome.toStdString());
    return *t;
}

void TFRel_DuplicataContratos::PageHeaderBand1BeforePrint()
{
    const TituloReceber& t = m_titulo;
    Rotulo(QStringLiteral("QRLEmissao01")).caption = QStringLiteral("Emissão: ") + t.Emissao.toString(QStringLiteral("dd/MM/yyyy"));
    Rotulo(QStringLiteral("QRLFatura01")).caption = t.Documento;
    Rotulo(QStringLiteral("QRLValor01")).caption = formato::FormatFloat(QStringLiteral("#,##0.00"), t.Valor.toDouble());
    Rotulo(QStringLiteral("QRLDuplicata01")).caption = t.Documento;
    Rotulo(QStringLiteral("QRLVencimento01")).caption = formato::DataBR(t.Vencimento);
    Rotulo(QStringLiteral("QRLExtenso01")).caption = ValorExtenso(t.Valor.toDouble());
    // Left blank for the amount written by hand.
    Rotulo(QStringLiteral("QRLTaxa01")).caption = QStringLiteral("Apos o vencimento cobrar            ao dia.");
}
