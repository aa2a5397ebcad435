#include "platform/ui/Aplicacao.h"

#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/OrdemTab.h"
#include "platform/ui/TitulosColunas.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace {
QString& nomePrograma()
{
    static QString nome;
    return nome;
}
}

void DefinirNomeDoPrograma(const QString& nome) { nomePrograma() = nome; }

QString NomeDoPrograma() { return nomePrograma().isEmpty() ? QApplication::applicationName() : nomePrograma(); }

QString PastaTraducoesQt() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool PrepararInterface(QString* aviso)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    InstalarDigitacao();
    OrdenarTabAoMostrar();
    ListasEmPortuguesEmTodoDialogoDeArquivo();
    TitulosInteirosAoMostrar();
    static QTranslator* qt = nullptr;
    if (qt) return true;
    auto* t = new QTranslator(qApp);
    if (!t->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"), PastaTraducoesQt())) {
        delete t;
        if (aviso)
            *aviso = QStringLiteral("Traduções do Qt não encontradas em %1 (pacote qt6-translations-l10n).")
                         .arg(PastaTraducoesQt());
        return false;
    }
    QApplication::installTranslator(t);
    qt = t;
    return true;
}

}
