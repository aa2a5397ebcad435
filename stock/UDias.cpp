#include "stock/UDias.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "platform/ui/Mensagens.h"
#include "stock/EstoqueMinimo.h"
#include "stock/TabelasEstoque.h"

#include <QDateEdit>
#include <QPushButton>

TFDias::TFDias(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FDias"));
    // The routine closes after each run whatever the profile says.
    FicaAbertaComNF62 = false;
    setMinimumWidth(260);
}

void TFDias::Rodar()
{
    if (estoqueminimo::Dias(Inicio(), Fim()) <= 0) {
        ui::ShowMessage(estoqueminimo::MensagemPeriodoInvalido);
        DTPFinal->setFocus();
        Interromper();
        return;
    }
    if (!ui::Confirmar(estoqueminimo::PerguntaRecalcular)) {
        Interromper();
        return;
    }
    // The shared product dataset holds rows whose `Minimo` is about to
    // change: it is read again once the update is done (or refused).
    const bool produtosAbertos = DataModule1 && DataModule1->TProdutos.Active();
    if (produtosAbertos) DataModule1->TProdutos.Close();
    try {
        estoqueminimo::Recalcular(m_banco, Inicio(), Fim());
    } catch (...) {
        if (produtosAbertos) DataModule1->TProdutos.Open();
        throw;
    }
    if (produtosAbertos) DataModule1->TProdutos.Open();
    ui::ShowMessage(estoqueminimo::MensagemSucesso);
}

namespace estoqueminimo {

void RegistrarJanela()
{
    comandos::RegistrarJanela(QStringLiteral("TFDias"), []() -> QWidget* {
        stock::DeclararTabelas();
        auto* w = new TFDias(bd::Bancos().Database1);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

}
