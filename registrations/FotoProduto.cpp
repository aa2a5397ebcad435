/*
 * Finds where the photo of a register row is read from and where a captured one is saved. AlvoDe
 * ties a kind to its dataset, field, codes and folder setting; Pasta turns that setting into text,
 * and ArquivoParaMostrar searches the folder when the row stores no path. A capture goes the other
 * way: CaminhoCaptura builds a path inside the folder, and GravarCaminho writes a path into the
 * row.
 */
#include "registrations/FotoProduto.h"

#include "core/Configuracao.h"
#include "core/UDataModule1.h"

#include <QDir>
#include <QFileInfo>

namespace foto {

Alvo AlvoDe(const QString& tipo, const QString& codigoProduto)
{
    Alvo a;
    if (!DataModule1) return a;
    auto texto = [](db::Dataset& ds, const char* campo) {
        return ds.Active() && !ds.IsEmpty() ? ds.FieldByName(QLatin1String(campo)).AsString() : QString();
    };
    if (tipo == u"Produto") {
        a.ds = &DataModule1->TProdutos;
        a.campo = QStringLiteral("Foto");
        a.codigo = codigoProduto;
        a.pasta = &config::AjustesInstalacao::CaminhoFotoProduto;
        // A barcode, when the row has one, names the captured file, while the folder search still
        // goes by the product code.
        const QString barras = texto(*a.ds, "CodigoBarras");
        a.nomeCaptura = barras.isEmpty() ? texto(*a.ds, "Produto") : barras;
    } else if (tipo == u"Servico") {
        a.ds = &DataModule1->TServicos;
        a.campo = QStringLiteral("Foto");
        a.codigo = texto(*a.ds, "Produto");
        a.pasta = &config::AjustesInstalacao::CaminhoFotoProduto;
        a.nomeCaptura = a.codigo;
    } else if (tipo == u"Vendedor1" || tipo == u"Vendedor2") {
        // The digit picks field and folder and leads the capture name, so the photos of seller
        // 0012 become 10012 and 20012 and cannot overwrite each other in a shared folder.
        const QString n = tipo.right(1);
        a.ds = &DataModule1->TVendedores;
        a.campo = QStringLiteral("Foto") + n;
        a.codigo = texto(*a.ds, "Vendedor");
        a.pasta = n == u"1" ? &config::AjustesInstalacao::CaminhoFotoVendedor1 : &config::AjustesInstalacao::CaminhoFotoVendedor2;
        a.nomeCaptura = n + a.codigo;
    }
    return a;
}

QString Pasta(QString config::AjustesInstalacao::* pasta)
{
    return pasta ? (config::Instalacao().*pasta).trimmed() : QString();
}

QString ArquivoParaMostrar(const QString& armazenado, const QString& pasta, const QString& codigo)
{
    if (!armazenado.trimmed().isEmpty()) return armazenado.trimmed();
    if (pasta.isEmpty() || pasta == Vazio || codigo.isEmpty()) return {};
    for (const char* ext : {".bmp", ".jpg", ".jpeg", ".png"}) {
        const QString f = QDir(pasta).filePath(codigo + QLatin1String(ext));
        if (QFileInfo::exists(f)) return f;
    }
    return {};
}

std::optional<QString> CaminhoCaptura(const QString& pasta, const QString& nome, QString* erro)
{
    QString limpo;
    for (QChar c : nome) {
        if (c == u'/' || c == u'\\') limpo += u'_';
        else if (c.category() != QChar::Other_Control) limpo += c;
    }
    limpo = limpo.trimmed();
    if (limpo.isEmpty() || limpo == u"." || limpo == u"..") {
        if (erro) *erro = QStringLiteral("A foto não foi gravada: o código (\"%1\") não serve como nome de arquivo.").arg(nome);
        return std::nullopt;
    }
    const QString base = QDir::cleanPath(QDir(pasta.isEmpty() ? config::PastaTrabalho() : pasta).absolutePath());
    const QString caminho = QDir::cleanPath(base + u'/' + limpo + QStringLiteral(".bmp"));
    // The slash after the base matters: without it a sibling such as C:/fotos2 would pass as being
    // inside C:/fotos.
    if (!caminho.startsWith(base + u'/')) {
        if (erro) *erro = QStringLiteral("A foto não foi gravada: o arquivo ficaria fora da pasta %1.").arg(base);
        return std::nullopt;
    }
    return caminho;
}

void GravarCaminho(db::Dataset& ds, const QString& campo, const QString& caminho)
{
    // The state is noted before Edit changes it, so only an edit begun here is posted, or
    // cancelled when Post refuses.
    const bool editei = ds.state() == db::State::Browse;
    if (editei) ds.Edit();
    ds.FieldByName(campo).SetAsString(caminho);
    if (editei && !ds.Post()) ds.Cancel();
}

}
