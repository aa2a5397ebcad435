/*
 * Writes the date and kind columns of a file dialog's list in Portuguese, and runs the save
 * dialog. A delegate set on those two columns takes its text from TextoNaListaDeArquivos, which
 * goes down through the proxies to the file model. ListaEmPortugues sets the delegate, called by
 * the save dialog or by an application-wide filter when a file dialog is shown.
 */
#include "platform/ui/DialogoArquivo.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace ui {

namespace {

// The modification date and the kind of a file of the list, written in the
// program's language instead of the texts the file model gives in the
// system's.
class DelegadoPortugues : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // An empty answer, as for a file without a valid date, keeps the text the base class put
        // there.
        if (const QString texto = TextoNaListaDeArquivos(indice); !texto.isEmpty()) opcao->text = texto;
    }
};

// The columns of Qt's file model.
constexpr int kColunaTipo = 2;
constexpr int kColunaData = 3;

class FiltroDialogos : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<QFileDialog*>(o)) ListaEmPortugues(*d);
        // The dialog must still get its Show event; true would swallow it.
        return false;
    }
};

}

QString TextoNaListaDeArquivos(const QModelIndex& indice)
{
    QModelIndex origem = indice;
    const QAbstractItemModel* modelo = indice.model();
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(modelo)) {
        origem = proxy->mapToSource(origem);
        modelo = proxy->sourceModel();
    }
    auto* arquivos = qobject_cast<const QFileSystemModel*>(modelo);
    if (!arquivos || !origem.isValid()) return {};
    if (origem.column() == kColunaData) {
        const QDateTime data = arquivos->lastModified(origem);
        return data.isValid() ? QLocale().toString(data, QLocale::ShortFormat) : QString();
    }
    if (origem.column() == kColunaTipo) {
        const QFileInfo info = arquivos->fileInfo(origem);
        if (info.isDir()) return info.isRoot() ? QStringLiteral("Unidade") : QStringLiteral("Pasta");
        // suffix() takes what follows the last dot: "nota.pdf" gives "Arquivo PDF", "copia.tar.gz"
        // gives "Arquivo GZ", "LEIAME" just "Arquivo".
        const QString extensao = info.suffix();
        return extensao.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + extensao.toUpper();
    }
    return {};
}

void ListaEmPortugues(QFileDialog& dialogo)
{
    for (QTreeView* lista : dialogo.findChildren<QTreeView*>()) {
        // A dialog can come here twice, from EscolherArquivoParaGravar and again when shown. The
        // delegate's class has no Q_OBJECT, so qobject_cast could not tell it.
        if (dynamic_cast<DelegadoPortugues*>(lista->itemDelegateForColumn(kColunaData))) continue;
        // The list is its parent because a view does not take ownership of its delegates.
        auto* d = new DelegadoPortugues(lista);
        lista->setItemDelegateForColumn(kColunaTipo, d);
        lista->setItemDelegateForColumn(kColunaData, d);
    }
}

void ListasEmPortuguesEmTodoDialogoDeArquivo()
{
    // Becomes null when the application deletes the filter, so a later application gets its own.
    static QPointer<FiltroDialogos> filtro;
    if (filtro || !qApp) return;
    filtro = new FiltroDialogos(qApp);
    qApp->installEventFilter(filtro);
}

QString EscolherArquivoParaGravar(QWidget* pai, const QString& titulo, const QString& proposto, const QString& filtro,
                                  const QString& sufixo)
{
    const QFileInfo info(proposto);
    QFileDialog d(pai, titulo, info.absolutePath(), filtro);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setDefaultSuffix(sufixo);
    // A proposal ending in a slash has no file name: only its folder is proposed.
    if (!info.fileName().isEmpty()) d.selectFile(info.fileName());
    ListaEmPortugues(d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().constFirst();
}

}
