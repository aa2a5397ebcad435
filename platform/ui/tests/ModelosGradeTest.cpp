// The grid models follow a dataset they do not own. A lookup dialog that owns
// its query, or a window whose datasets are members, destroys the dataset
// before the child grid lets go of its model: the model must not reach into
// the dead dataset then.
#include "platform/db/DatasetModel.h"
#include "platform/db/MemoryDataset.h"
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

}
