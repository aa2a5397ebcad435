// The grid models follow a dataset they do not own. A lookup dialog that owns
// its query, or a window whose datasets are members, destroys the dataset
// before the child grid lets go of its model: the model must not reach into
// the dead dataset then. Both show money as every window shows it, and a
// number of fixed places rounded as every shown number is.
#include "platform/ui/tests/ValoresGuardados.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* nome;
    std::function<std::unique_ptr<QObject>(db::Dataset&)> criar;
};

TEST(ModelosGrade, OutliveTheirDataset)
{
    const Caso casos[] = {
        {"grade de consulta", [](db::Dataset& ds) { return std::make_unique<db::DatasetModel>(ds); }},
        {"grade de edição",
         [](db::Dataset& ds) {
             return std::make_unique<ui::ModeloEdicao>(ds, QList<ui::ColunaEdicao>{{"Codigo", "Código"}}, false);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        alignas(db::MemoryDataset) unsigned char lugar[sizeof(db::MemoryDataset)];
        auto* m = new (lugar) db::MemoryDataset;
        m->AddField("Codigo", db::FieldType::Text, 5);
        m->CreateDataSet();
        m->Append();
        m->FieldByName("Codigo").SetAsString("1");
        m->Post();
        std::unique_ptr<QObject> modelo = c.criar(*m);
        m->~MemoryDataset();
        // Scribbled over, so a stale access fails every time, not now and then.
        for (std::size_t i = 0; i < sizeof lugar; ++i) lugar[i] = static_cast<unsigned char>(i * 37 + 11);
        modelo.reset();
    }
}

// Money with its thousands points and two places, a half cent to the even
// cent, in the grid that only shows and in the grid typed into; the cell
// opened for typing holds the bare digits, in the grid typed into those the
// field holds (more places than it keeps shown whole, so Enter on it never
// writes another number). A real shown with two places in
// a grid posted cell by cell rounds its halves the same way (15,625 and
// 15,635 do not go two ways).
TEST(ModelosGrade, ShowMoneyAndFixedPlacesOneWay)
{
    db::MemoryDataset m;
    // An amount shows the places its field keeps in either grid; a real
    // under the edit grid's two fixed places is rounded a half to the even.
    m.AddField("Valor", formato::Dinheiro(4, formato::Sinal::Com));
    m.AddField("Peso", db::FieldType::Float);
    m.CreateDataSet();
    const struct {
        const char* valor;
        double peso;
        const char* mostrado;
        const char* digitavel;
        const char* pesoMostrado;
        const char* digitavelEdicao;
    } casos[] = {
        {"1500", 1500, "1.500,0000", "1500,0000", "1500,00", "1500,0000"},
        {"-156,875", -156.875, "-156,8750", "-156,8750", "-156,88", "-156,8750"},
        {"15,625", 15.625, "15,6250", "15,6250", "15,62", "15,6250"},
        {"15,635", 15.635, "15,6350", "15,6350", "15,64", "15,6350"},
        {"1234567,8949", 0.125, "1.234.567,8949", "1234567,8949", "0,12", "1234567,8949"},
        {"-0,004", -0.004, "-0,0040", "-0,0040", "0,00", "-0,0040"},
    };
    for (const auto& c : casos) {
        m.Append();
        m.FieldByName("Valor").SetAsCurrency(Currency::parse(QString::fromLatin1(c.valor)).value());
        m.FieldByName("Peso").SetAsFloat(c.peso);
        m.Post();
    }
    db::DatasetModel consulta(m);
    ui::ModeloEdicao edicao(m, {{"Valor", "Valor"}, {"Peso", "Peso"}}, ui::ComportamentoEdicao{true, false, false, 2});
    for (int i = 0; i < int(std::size(casos)); ++i) {
        SCOPED_TRACE(casos[i].valor);
        const int cv = consulta.fieldAt(0).FieldName() == u"Valor" ? 0 : 1;
        EXPECT_EQ(consulta.index(i, cv).data(Qt::DisplayRole).toString(), QString::fromLatin1(casos[i].mostrado));
        EXPECT_EQ(consulta.index(i, cv).data(Qt::EditRole).toString(), QString::fromLatin1(casos[i].digitavel));
        EXPECT_EQ(edicao.index(i, 0).data(Qt::DisplayRole).toString(), QString::fromLatin1(casos[i].mostrado));
        EXPECT_EQ(edicao.index(i, 0).data(Qt::EditRole).toString(), QString::fromLatin1(casos[i].digitavelEdicao));
        EXPECT_EQ(edicao.index(i, 1).data(Qt::DisplayRole).toString(), QString::fromLatin1(casos[i].pesoMostrado));
    }
}

// A cell opened and left as it opened writes nothing and refuses nothing:
// an amount stored with more places than its field keeps (it opens whole)
// and a real shown in fewer places than it holds (it opens rounded) stay
// as they are; a text typed over them is read as ever.
TEST(ModelosGrade, ACellLeftAsItOpenedWritesNothing)
{
    ValoresGuardados m;
    m.AddField("Valor", db::FieldType::Money);
    m.AddField("Peso", db::FieldType::Float);
    m.CreateDataSet();
    m.Append();
    m.FieldByName("Peso").SetAsFloat(12.345);
    m.Post();
    m.guardado.insert(QStringLiteral("Valor"), qint64(156875));   // 15,6875
    m.Refresh();
    for (const bool porCelula : {true, false}) {
        SCOPED_TRACE(porCelula ? "gravada por célula" : "pela janela");
        ui::ModeloEdicao edicao(m, {{"Valor", "Valor"}, {"Peso", "Peso"}}, ui::ComportamentoEdicao{porCelula, false, true, 2});
        RespostasRoteirizadas respostas;
        for (int c : {0, 1}) {
            const QModelIndex i = edicao.index(0, c);
            EXPECT_TRUE(edicao.setData(i, i.data(Qt::EditRole), Qt::EditRole)) << i.data(Qt::EditRole).toString().toStdString();
        }
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
        if (m.state() != db::State::Browse) m.Post();
        EXPECT_EQ(m.FieldByName("Valor").AsCurrency(), Currency::fromRaw(156875));
        EXPECT_DOUBLE_EQ(m.FieldByName("Peso").AsFloat(), 12.345);
        // Typed over: read as typed.
        EXPECT_TRUE(edicao.setData(edicao.index(0, 1), QStringLiteral("12,35"), Qt::EditRole));
        if (m.state() != db::State::Browse) m.Post();
        EXPECT_DOUBLE_EQ(m.FieldByName("Peso").AsFloat(), 12.35);
        m.Edit();
        m.FieldByName("Peso").SetAsFloat(12.345);
        m.Post();
    }
}

}
