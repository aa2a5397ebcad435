/*
 * Imports a price spreadsheet into the product table with progress on screen. BitBtn1Click first
 * reads the whole file and stops on a read error or on refused rows, so the products are touched
 * only when the sheet has passed. It then calls PreparaImportacao, lets ImportarPrecos report its
 * rows through MostraRegistro, and calls FinalizaImportacao before showing the outcome. The import
 * runs inside the click handler, so repainting meanwhile depends on MostraRegistro being called.
 */
#include "exchange/UPar_ImportPreco408.h"

#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

TFPar_ImportPreco408::TFPar_ImportPreco408(db::Table& produtos, QWidget* parent)
    : ui::JanelaParametros(parent), m_produtos(produtos)
{
    setObjectName(QStringLiteral("FPar_ImportPreco408"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // Fixed places, as the window grows under its controls while it runs.
    constexpr int largura = 260;
    Label1 = new QLabel(QStringLiteral("Tipo do modelo"), this);
    Label1->setGeometry(12, 8, largura - 24, 18);
    CBTipo = new QComboBox(this);
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    // The order matters: BitBtn1Click reads index 1 as Modelo2 and any other as Modelo1.
    CBTipo->addItems({QStringLiteral("Modelo 1"), QStringLiteral("Modelo 2")});
    CBTipo->setCurrentIndex(0);
    CBTipo->setGeometry(12, 28, largura - 24, 26);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Executar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    // Centred: (260 - 110) / 2 = 75. The button ends at 102, inside the resting height of 119,
    // while the label below the bar ends at 145 and needs the taller 150.
    BitBtn1->setGeometry((largura - 110) / 2, 70, 110, 32);
    prgrsbrAndamento = new QProgressBar(this);
    prgrsbrAndamento->setObjectName(QStringLiteral("prgrsbrAndamento"));
    prgrsbrAndamento->setGeometry(12, 108, largura - 24, 16);
    prgrsbrAndamento->setTextVisible(false);
    prgrsbrAndamento->hide();
    lblRegistroAtual = new QLabel(this);
    lblRegistroAtual->setObjectName(QStringLiteral("lblRegistroAtual"));
    lblRegistroAtual->setGeometry(12, 127, largura - 24, 18);
    lblRegistroAtual->setAlignment(Qt::AlignCenter);
    lblRegistroAtual->hide();
    setFixedSize(largura, AlturaNormal);
    setTabOrder(CBTipo, BitBtn1);
    CBTipo->setFocus();

    connect(BitBtn1, &QPushButton::clicked, this, &TFPar_ImportPreco408::BitBtn1Click);
    escolherArquivo = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Abrir"), QString(),
                                            QStringLiteral("Planilhas do Excel (*.xlsx *.xls);;Todos os arquivos (*)"));
    };
}

void TFPar_ImportPreco408::PreparaImportacao(int total)
{
    setFixedSize(width(), AlturaImportando);
    CBTipo->setEnabled(false);
    BitBtn1->setEnabled(false);
    // A range of 0 to 0 would make Qt show a busy bar, so an empty import still gets a maximum of
    // 1.
    prgrsbrAndamento->setRange(0, qMax(total, 1));
    prgrsbrAndamento->setValue(0);
    prgrsbrAndamento->show();
    lblRegistroAtual->show();
    MostraRegistro(total > 0 ? 1 : 0, total);
}

// atual counts from 1 and names the row in progress, so the bar shows the rows finished: row 5 of
// 10 gives 4. At the last row the bar is thus one short of full, and BitBtn1Click fills it at the
// end.
void TFPar_ImportPreco408::MostraRegistro(int atual, int total)
{
    lblRegistroAtual->setText(QStringLiteral("Registro %1/%2").arg(atual).arg(total));
    // One step per row handled so far.
    prgrsbrAndamento->setValue(qMin(prgrsbrAndamento->maximum(), qMax(0, atual - 1)));
    // Repaints only: a click or key cannot start anything meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Undoes PreparaImportacao, after success and after a reported error alike. The list must be
// enabled before setFocus, as a disabled widget cannot take the focus.
void TFPar_ImportPreco408::FinalizaImportacao()
{
    prgrsbrAndamento->hide();
    lblRegistroAtual->hide();
    CBTipo->setEnabled(true);
    BitBtn1->setEnabled(true);
    setFixedSize(width(), AlturaNormal);
    // The disabled list lost the focus: it gets it back for the next run.
    CBTipo->setFocus();
}

void TFPar_ImportPreco408::BitBtn1Click()
{
    const QString arquivo = escolherArquivo ? escolherArquivo() : QString();
    if (arquivo.isEmpty()) return;
    const exportacao::ModeloPreco modelo =
        CBTipo->currentIndex() == 1 ? exportacao::ModeloPreco::Modelo2 : exportacao::ModeloPreco::Modelo1;
    exportacao::PlanilhaPrecos planilha;
    {
        // The block ends the wait cursor before an error message can open.
        ui::CursorEspera espera;
        planilha = exportacao::LerArquivoPrecos(arquivo, modelo);
    }
    if (!planilha.erro.isEmpty()) {
        ui::ErroPadrao(planilha.erro);
        return;
    }
    // One refused row is enough to stop the import, before the product table is touched.
    if (!planilha.recusadas.isEmpty()) {
        ui::ErroPadrao(exportacao::MensagemPlanilhaRecusada(planilha.recusadas));
        return;
    }
    exportacao::ResultadoImportacaoPrecos r;
    try {
        ui::CursorEspera espera;
        PreparaImportacao(int(planilha.linhas.size()));
        r = exportacao::ImportarPrecos(m_produtos, planilha.linhas, modelo,
                                       [this](int atual, int total) { MostraRegistro(atual, total); });
        prgrsbrAndamento->setValue(prgrsbrAndamento->maximum());
    } catch (const ErroComMensagem& e) {
        // The import is closed and the message says nothing was changed.
        FinalizaImportacao();
        ui::ErroPadrao(QStringLiteral("A importação foi desfeita: nenhum produto foi alterado.\n\n") + e.mensagem());
        return;
    }
    FinalizaImportacao();
    ui::ShowMessage(exportacao::MensagemResultadoPrecos(r));
}
