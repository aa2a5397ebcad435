/*
 * Attaches calculated fields and event handlers to the datasets of the shared data module, each
 * new handler running after the one already there. The price fields read the price table at
 * calculation time, and the client figures come from one shared calculator whose read-ahead values
 * are dropped on reopening or change.
 */
#include "registrations/Regras.h"

#include "core/UDataModule1.h"
#include "platform/ui/Mensagens.h"
#include "registrations/RegrasClientes.h"
#include "registrations/RegrasProdutos.h"

#include <memory>

namespace registrations {

namespace {

void encadear(db::Dataset::Event& evento, db::Dataset::Event fn)
{
    // The earlier handler is copied into the new one before the assignment replaces it; without
    // that copy it would be lost.
    evento = [antes = evento, fn = std::move(fn)](db::Dataset& d) {
        if (antes) antes(d);
        fn(d);
    };
}

// Declares calculated fields (they must exist before the dataset opens)
// and their rule.
void calculados(db::Dataset& ds, const QList<QPair<QString, db::FieldType>>& campos, db::Dataset::Event regra)
{
    const bool aberto = ds.Active();
    if (aberto) ds.Close();
    for (const auto& [nome, tipo] : campos) ds.AddCalculatedField(nome, tipo);
    // The rule is attached before reopening, so the rows loaded by Open() already find it.
    encadear(ds.OnCalcFields, std::move(regra));
    if (aberto) ds.Open();
}

}

void InstalarRegras(TDataModule1& dm)
{
    // Installed once per module: the clients' figures are this rule's.
    if (dm.TClientes.OnCalcFields) return;

    QList<QPair<QString, db::FieldType>> precos;
    // Gives Preco01 to Preco06, the names the price rules look up.
    for (int i = 1; i <= 6; ++i) precos << qMakePair(QStringLiteral("Preco%1").arg(i, 2, 10, QChar(u'0')), db::FieldType::Money);
    calculados(dm.TProdutos, QList<QPair<QString, db::FieldType>>{{QStringLiteral("Ideal"), db::FieldType::Money}} + precos,
               [&dm](db::Dataset& d) { CalcularPrecosProduto(d, &dm.TTabelaPrecos); });
    calculados(dm.TServicos, precos, [&dm](db::Dataset& d) { CalcularPrecosServico(d, &dm.TTabelaPrecos); });

    // Shared ownership: the calculation handler, the BeforeOpen handler and the listener use the
    // same cache, which lives as long as one of them does.
    auto calculo = std::make_shared<CalculoClientes>(dm.Ravavozov);
    calculados(dm.TClientes,
               {{QStringLiteral("SaldoCAR"), db::FieldType::Money}, {QStringLiteral("CAR3"), db::FieldType::DateTime}},
               [calculo](db::Dataset& d) { calculo->Calcular(d); });
    // Titles change elsewhere: what was read ahead is dropped whenever the clients reopen or change.
    encadear(dm.TClientes.BeforeOpen, [calculo](db::Dataset&) { calculo->Esquecer(); });
    dm.TClientes.AddListener([calculo] { calculo->Esquecer(); });

    auto cgc = [](db::Dataset& d) {
        ui::ExecutarAcao([&] {
            AjustarCGCEmpresa(d);
        });
    };
    encadear(dm.TEmpresa.AfterOpen, cgc);
    // AfterOpen has already passed for a dataset that is open, so the handler is run once by hand.
    if (dm.TEmpresa.Active()) cgc(dm.TEmpresa);
}

}
