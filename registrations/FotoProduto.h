#pragma once
// Where the photo of a product, a service or a seller comes from and where
// a captured one goes: the row's own photo field, else a folder of the ini
// file searched by the code, and the capture folder. No widget here.
#include "core/AjustesInstalacao.h"
#include "platform/db/Dataset.h"

#include <QString>
#include <optional>

namespace foto {

// The owner of the photo of a kind, on the data module's dataset of that
// kind (positioned by the opener).
struct Alvo {
    db::Dataset* ds = nullptr;   // null: a kind without photos
    QString campo;               // "Foto", "Foto1", "Foto2"
    QString codigo;              // file name searched in the folder
    QString config::AjustesInstalacao::* pasta = nullptr;   // [BDados] folder searched
    QString nomeCaptura;         // file name of a captured photo, without extension
};
// `tipo` one of "Produto", "Servico", "Vendedor1", "Vendedor2"; the product
// code is `codigoProduto`.
Alvo AlvoDe(const QString& tipo, const QString& codigoProduto);

// Folder settings ([BDados]); "Vazio" means none.
inline const QString Vazio = QStringLiteral("Vazio");
QString Pasta(QString config::AjustesInstalacao::* pasta);
inline constexpr QString config::AjustesInstalacao::* PastaCaptura = &config::AjustesInstalacao::CaminhoFotoProdutos;

// The file to show: `armazenado` when not empty; else, when `pasta` is set,
// the first of pasta/codigo + .bmp, .jpg, .jpeg, .png that exists; else "".
QString ArquivoParaMostrar(const QString& armazenado, const QString& pasta, const QString& codigo);

// The path a captured photo is saved to: `pasta` (empty: the working folder)
// + the name + ".bmp". "/" and "\" in the name become "_" and control
// characters go; a name that is then empty, "." or "..", or a path that
// would leave the folder, gives nullopt and the reason in *erro.
std::optional<QString> CaminhoCaptura(const QString& pasta, const QString& nome, QString* erro);

// Writes the path into the photo field: a row only browsed is put into edit
// and posted here; a row its window is already editing is left for that
// window to post. Throws db::Error.
void GravarCaminho(db::Dataset& ds, const QString& campo, const QString& caminho);

}
