/*
 * Shows a report's prepared pages one at a time in a modal dialog and sends them to the printer, a
 * PDF file or a text file. The constructor builds the controls, prepares the report if that is
 * still to be done and draws the first page. Buttons and keys change the page through irPara(),
 * which limits the index and lets mostrar() render again; a zoom change goes straight to
 * mostrar(). The dialog refers to the report without owning it, so the report must outlive it.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace report {

TPreview::TPreview(Report& r, QWidget* parent) : QDialog(parent), m_report(r)
{
    setWindowTitle(r.title.isEmpty() ? QStringLiteral("Visualização") : r.title);
    setModal(true);
    auto* barra = new QHBoxLayout;
    auto botao = [&](const QString& texto, auto f) {
        auto* b = new QPushButton(texto, this);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
        // one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, f);
        barra->addWidget(b);
        return b;
    };
    botao(QStringLiteral("|<"), [this] { irPara(0); })->setToolTip(QStringLiteral("Primeira página"));
    botao(QStringLiteral("<"), [this] { irPara(m_pagina - 1); })->setToolTip(QStringLiteral("Página anterior"));
    m_indicador = new QLabel(this);
    barra->addWidget(m_indicador);
    botao(QStringLiteral(">"), [this] { irPara(m_pagina + 1); })->setToolTip(QStringLiteral("Próxima página"));
    botao(QStringLiteral(">|"), [this] { irPara(m_report.pageCount() - 1); })->setToolTip(QStringLiteral("Última página"));
    m_zoom = new QComboBox(this);
    m_zoom->addItems({QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                      QStringLiteral("200%")});
    // Index 2 is 100%. It is chosen before the connect below because the signal runs mostrar(),
    // which needs m_imagem, created further down.
    m_zoom->setCurrentIndex(2);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { mostrar(); });
    barra->addWidget(m_zoom);
    botao(QStringLiteral("Imprimir"), [this] { imprimir(); });
    botao(QStringLiteral("Salvar PDF"), [this] { salvarPdf(); });
    botao(QStringLiteral("Exportar texto"), [this] { exportarTexto(); });
    barra->addStretch();
    botao(QStringLiteral("Fechar"), [this] { accept(); });

    m_imagem = new QLabel(this);
    m_imagem->setAlignment(Qt::AlignCenter);
    m_area = new QScrollArea(this);
    m_area->setWidget(m_imagem);
    m_area->setWidgetResizable(true);
    m_area->setBackgroundRole(QPalette::Dark);

    auto* v = new QVBoxLayout(this);
    v->addLayout(barra);
    v->addWidget(m_area, 1);
    const std::pair<QKeySequence, std::function<void()>> teclas[] = {
        {QKeySequence(Qt::Key_PageDown), [this] { irPara(m_pagina + 1); }},
        {QKeySequence(Qt::Key_PageUp), [this] { irPara(m_pagina - 1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { irPara(0); }},
        {QKeySequence(Qt::CTRL | Qt::Key_End), [this] { irPara(m_report.pageCount() - 1); }},
    };
    // The connection keeps its own copy of f, so the local array may go when the constructor ends.
    for (const auto& [tecla, f] : teclas) connect(new QShortcut(tecla, this), &QShortcut::activated, this, f);
    resize(900, 700);
    // Pages already prepared are reused. This has to come before mostrar(), which reads the page
    // count and renders from them.
    if (!m_report.prepared()) m_report.prepare();
    mostrar();
}

void TPreview::irPara(int pagina)
{
    // With 5 pages the range is 0 to 4: "next" on the last page asks for 5, gets 4 and returns
    // below without rendering. The inner max keeps the range valid when there are no pages.
    pagina = std::clamp(pagina, 0, std::max(0, m_report.pageCount() - 1));
    if (pagina == m_pagina) return;
    m_pagina = pagina;
    mostrar();
}

void TPreview::mostrar()
{
    static const double zooms[] = {0.5, 0.75, 1.0, 1.5, 2.0};
    // The table follows the order of the combo's entries, so both must change together. A combo
    // without a selection answers -1, which falls back to the first zoom.
    const double z = zooms[std::max(0, m_zoom->currentIndex())];
    const double dpr = devicePixelRatioF();
    // Rendered in device pixels so that it stays sharp on dense screens: 150% on a screen of ratio
    // 2 gives 96 x 1.5 x 2 = 288 dpi, and the ratio set on the image brings it back to the size of
    // 144 dpi.
    QImage img = m_report.renderPage(m_pagina, 96 * z * dpr);
    img.setDevicePixelRatio(dpr);
    m_imagem->setPixmap(QPixmap::fromImage(img));
    m_indicador->setText(QStringLiteral("Página %1 de %2").arg(m_pagina + 1).arg(m_report.pageCount()));
}

void TPreview::imprimir()
{
    QPrinter impressora(QPrinter::HighResolution);
    if (m_report.escolherImpressora(impressora, this)) m_report.print(impressora);
}

void TPreview::salvarPdf()
{
    const QString caminho = ui::EscolherArquivoParaGravar(this, QStringLiteral("Salvar como PDF"),
                                                          m_report.arquivoPdfProposto(),
                                                          QStringLiteral("Arquivos PDF (*.pdf)"), QStringLiteral("pdf"));
    if (caminho.isEmpty()) return;
    QString erro;
    if (!m_report.exportPdf(caminho, &erro)) ui::ErroPadrao(erro);
}

void TPreview::exportarTexto()
{
    // Same folder and name as the proposed PDF. Only the last suffix is dropped, so "a.1.pdf"
    // proposes "a.1.txt".
    const QFileInfo pdf(m_report.arquivoPdfProposto());
    const QString caminho = ui::EscolherArquivoParaGravar(
        this, QStringLiteral("Exportar texto"), pdf.dir().filePath(pdf.completeBaseName() + QStringLiteral(".txt")),
        QStringLiteral("Arquivos texto (*.txt *.csv)"), QStringLiteral("txt"));
    if (caminho.isEmpty()) return;
    QString erro;
    if (!m_report.exportText(caminho, &erro)) ui::ErroPadrao(erro);
}

void Report::preview(QWidget* parent)
{
    TPreview dlg(*this, parent);
    dlg.exec();
}

}
