// Scrolling the clients grid over 50,000 clients with their receivables:
// the receivable figures are read by one grouped statement per screen.
#include "BancoCadastros.h"

#include "platform/db/DatasetModel.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "core/Configuracao.h"
#include "core/UDataModule1.h"
#include "registrations/Regras.h"
#include "registrations/RegrasClientes.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace registrations;

namespace {

class Desempenho : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        db::Transaction t(d);
        // Made by the database in two statements, the same rows in the same
        // order as one insert per row: a quarter of a million inserts sent
        // from here were most of this test's time.
        const QString numeros = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) ");
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CCorrente, Limite) ") + numeros
             + QStringLiteral("SELECT printf('%05d', i), printf('CLIENTE %05d', 50001 - i), 'F', 1000 FROM n ORDER BY i"));
        // 200,000 titles, four a client.
        exec(QStringLiteral("INSERT INTO CAReceber (Cliente, Valor, Emissao, Recebimento, Cancelado) ") + numeros
             + QStringLiteral(", k(k) AS (VALUES (0), (1), (2), (3)) "
                              "SELECT printf('%05d', i), 10, printf('2024-%02d-%02d', 1 + k, 1 + i % 28), "
                              "CASE WHEN k % 2 = 1 THEN '2024-06-01' END, 'F' FROM n, k ORDER BY i, k"));
        t.commit();
    }

    // Scrolls a grid over the clients in `ordem` through 1,000 rows; returns
    // the milliseconds taken and the statements the figures needed.
    // lote 0: the same grid without the figures (the floor).
    std::pair<qint64, int> rolar(const QString& ordem, int lote)
    {
        CalculoClientes calculo(d, std::max(1, lote));
        db::Table t(d, QStringLiteral("Cad_Clientes"));
        t.SetFilter({{QStringLiteral("CCorrente"), db::Op::Eq, QStringLiteral("F")}});
        t.SetIndexFieldNames(ordem);
        t.AddCalculatedField(QStringLiteral("SaldoCAR"), db::FieldType::Money);
        t.AddCalculatedField(QStringLiteral("CAR3"), db::FieldType::DateTime);
        if (lote > 0) t.OnCalcFields = [&](db::Dataset& ds) { calculo.Calcular(ds); };
        QElapsedTimer tempo;
        tempo.start();
        t.Open();
        db::DatasetModel m(t);
        while (m.rowCount() < 1000 && m.canFetchMore()) m.fetchMore();
        // The figures are right on the last row read.
        const int ultima = m.rowCount() - 1;
        const int col = [&] {
            for (int c = 0; c < m.columnCount(); ++c)
                if (m.fieldAt(c).FieldName() == u"SaldoCAR") return c;
            return -1;
        }();
        if (lote > 0) { EXPECT_EQ(m.data(m.index(ultima, col)).toString(), QStringLiteral("980,00")); }
        return {tempo.elapsed(), calculo.Consultas()};
    }
};

TEST_F(Desempenho, MilLinhasDeClientes)
{
    for (const QString& ordem : {QStringLiteral("Cliente"), QStringLiteral("Nome")}) {
        const auto [ms, consultas] = rolar(ordem, 100);
        const auto [msLinha, consultasLinha] = rolar(ordem, 1);
        const auto [msSem, nada] = rolar(ordem, 0);
        std::printf("ordem %s: 1000 linhas em %lld ms com %d consultas agrupadas; uma consulta por linha: %lld ms "
                    "(%d consultas); sem os campos calculados: %lld ms\n",
                    qPrintable(ordem), ms, consultas, msLinha, consultasLinha, msSem);
        EXPECT_LE(consultas, 15) << ordem.toStdString();
        EXPECT_GE(consultasLinha, 1000);
    }
    // The same 1,000 rows through the data module's clients, whose lookup
    // fields (open total, last title, last sale ...) add their own reads.
    config::DefinirPastaTrabalho(pasta.path());
    {
        TDataModule1 dm(d, d, bd::TipoBanco::Standard);
        InstalarRegras(dm);
        dm.DataModule1Create();
        QElapsedTimer tempo;
        tempo.start();
        dm.TClientes.Open();
        db::DatasetModel m(dm.TClientes);
        while (m.rowCount() < 1000 && m.canFetchMore()) m.fetchMore();
        std::printf("módulo de dados: 1000 linhas de clientes em %lld ms\n", tempo.elapsed());
        EXPECT_GE(m.rowCount(), 1000);
    }
    config::DefinirPastaTrabalho({});
}

}
