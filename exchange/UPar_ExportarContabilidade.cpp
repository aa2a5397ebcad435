/*
 * Runs the accounting export for a period and registers three windows. BitBtn1Click takes the
 * layout from the active profile, asks for a lot number if that layout needs one, and calls the
 * matching writer with the destination that destino gives. The dBASE table shows its row count and
 * leaves the window open; the other layouts end with a success message and close it.
 * RegistrarJanelas stores factories, so a window is built when it is asked for.
 */
#include "exchange/UPar_ExportarContabilidade.h"

#include "core/BancoDados.h"
#include "core/RegistroFixo.h"
#include "core/Rotinas.h"
#include "exchange/ArquivoDiario.h"
#include "exchange/ArquivoLote.h"
#include "exchange/ArquivosPagasRecebe.h"
#include "exchange/TabelaMovto.h"
#include "exchange/UPar_Edifarma.h"
#include "exchange/UPar_ImportPreco408.h"
#include "core/UDataModule1.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

std::function<QString()> TFPar_ExportarContabilidade::UltimoLote;

TFPar_ExportarContabilidade::TFPar_ExportarContabilidade(db::Database& banco, db::Database& cadastros, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco), m_cadastros(cadastros)
{
    setObjectName(QStringLiteral("FPar_ExportarContabilidade"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    Alias = QStringLiteral("MOVTO");
    const auto data = [this](const char* nome) {
        auto* d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(QLatin1String(nome));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    Label1 = new QLabel(QStringLiteral("Inicial"), this);
    Label2 = new QLabel(QStringLiteral("Final"), this);
    DTPInicio = data("DTPInicio");
    DTPFinal = data("DTPFinal");
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Executar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);

    auto* grade = new QGridLayout(this);
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(Label2, 0, 1);
    grade->addWidget(DTPInicio, 1, 0);
    grade->addWidget(DTPFinal, 1, 1);
    grade->addWidget(BitBtn1, 2, 0, 1, 2, Qt::AlignHCenter);
    grade->setRowMinimumHeight(2, 40);
    setTabOrder(DTPInicio, DTPFinal);
    setTabOrder(DTPFinal, BitBtn1);
    setMinimumSize(221, 132);

    connect(BitBtn1, &QPushButton::clicked, this, &TFPar_ExportarContabilidade::BitBtn1Click);
    destino = [] { return exportacao::DestinoPadrao(); };
}

// Sets both dates back to today at each show, so a period typed earlier does not come back when
// the same window is shown again. The focus is asked for after the base class has handled the
// event.
void TFPar_ExportarContabilidade::showEvent(QShowEvent* e)
{
    DTPInicio->setDate(QDate::currentDate());
    DTPFinal->setDate(QDate::currentDate());
    ui::JanelaParametros::showEvent(e);
    DTPInicio->setFocus();
}

void TFPar_ExportarContabilidade::BitBtn1Click()
{
    using exportacao::Leiaute;
    const Leiaute leiaute = exportacao::EscolherLeiaute(perfil::Ativo);
    const exportacao::ParametrosExportacao p{DTPInicio->date(), DTPFinal->date()};
    QString lote;
    if (leiaute == Leiaute::Lote) {
        // The lot of the file name, offered from the last lot picked.
        const std::optional<QString> digitado = ui::InputBox(QStringLiteral("Lote"), QStringLiteral("Número do lote:"),
                                                             SomenteNumeros(UltimoLote ? UltimoLote() : QString()));
        // Cancelling the question ends the run before anything is written; an answer that is
        // present but empty is not a cancel and goes on as an empty lot.
        if (!digitado) return;
        lote = *digitado;
    }
    // The success message and accept() are inside the action, so an exception from a writer skips
    // both and the window stays open.
    ui::ExecutarAcao([&] {
        if (leiaute == Leiaute::TabelaDBase) {
            // The table keeps its own ending: the row count, the window open.
            exportacao::ExportarMovto(m_banco, p, Alias, destino(),
                                      [](int total) { ui::ShowMessage(QString::number(total)); });
            return;
        }
        {
            // The cursor lives in this inner block so that it is gone before the success message
            // opens.
            ui::CursorEspera espera;
            const exportacao::Destino d = destino();
            switch (leiaute) {
            case Leiaute::Diario: exportacao::ExportarDiario(m_banco, p, d); break;
            case Leiaute::PagasRecebe: exportacao::ExportarPagasRecebe(m_banco, m_cadastros, p, d); break;
            case Leiaute::Lote: exportacao::ExportarLote(m_banco, m_cadastros, p, lote, d); break;
            // Two layouts share one writer, told apart by the flag.
            case Leiaute::Variante64:
            case Leiaute::Movimento:
                exportacao::ExportarMovimento(m_banco, m_cadastros, p, leiaute == Leiaute::Variante64, d);
                break;
            // Not reached: the table has already returned above, and the label just names the
            // value in the switch.
            case Leiaute::TabelaDBase: break;
            }
        }
        ui::ShowMessage(exportacao::MensagemSucesso);
        accept();
    });
}

namespace exchange {

void RegistrarJanelas()
{
    // The databases are looked up when the window is opened, not at registration.
    comandos::RegistrarJanela(QStringLiteral("TFPar_ExportarContabilidade"), []() -> QWidget* {
        return new TFPar_ExportarContabilidade(bd::Bancos().Database1, bd::Bancos().Database4);
    });
    comandos::RegistrarJanela(QStringLiteral("TFPar_Edifarma"), []() -> QWidget* {
        return new TFPar_Edifarma(bd::Bancos().Database1, bd::Bancos().Database4);
    });
    // Posts go through the shared product dataset and its rules.
    comandos::RegistrarJanela(QStringLiteral("TFPar_ImportPreco408"), []() -> QWidget* {
        // With no data module there is no product dataset to hand over, so no window is made.
        if (!DataModule1) return nullptr;
        return new TFPar_ImportPreco408(DataModule1->TProdutos);
    });
}

}
