/*
 * Feeds a Report from an in-memory dataset through DatasetSource and checks the printed text:
 * typed columns, a null date, a currency mask and a total.
 */
#include "platform/db/MemoryDataset.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace report;

TEST(DatasetSource, RelatorioSobreUmDatasetDaCamadaDeDados)
{
    db::MemoryDataset m;
    m.AddField("Nome", db::FieldType::Text, 40);
    m.AddField("Valor", formato::Dinheiro(4, formato::Sinal::Com));   // amounts of four places
    m.AddField("Vencimento", db::FieldType::Date);
    m.CreateDataSet();
    const QVariantList linhas[] = {{"Ana", "1234,5", QDate(2023, 6, 30)}, {"Bia", "0,125", QVariant()}};
    for (const auto& l : linhas) {
        m.Append();
        m.FieldByName("Nome").SetValue(l[0]);
        m.FieldByName("Valor").SetValue(l[1]);
        m.FieldByName("Vencimento").SetValue(l[2]);
        ASSERT_TRUE(m.Post());
    }
    // The source works on the open dataset, and the report is given a pointer to the source, so
    // both must outlive prepare().
    DatasetSource fonte(m);
    EXPECT_EQ(fonte.fieldNames(), (QStringList{"Nome", "Valor", "Vencimento"}));

    Report r;
    r.setDataSource(&fonte);
    Sum& total = r.addSum([&r] { return r.field("Valor"); });
    r.detail().height = 5;
    r.detail().field(0, 0, 40, 5, "nome");   // names are case-insensitive
    r.detail().field(40, 0, 40, 5, "Valor", "R$ #,##0.00");
    r.detail().field(80, 0, 40, 5, "Vencimento");
    r.summary().height = 5;
    r.summary().expression(40, 0, 40, 5, [&total] { return total.value(); }, "#,##0.0000");
    r.prepare();
    // The tie 0,125 prints as 0,12, but the sum keeps the full values: 1234,5 + 0,125 = 1234,625.
    // Bia's null date still leaves its trailing ";".
    EXPECT_EQ(r.textLines(), (QStringList{"Ana;R$ 1.234,50;30/06/2023", "Bia;R$ 0,12;", "1.234,6250"}));
}
