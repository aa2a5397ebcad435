/*
 * Prepares the application object and is the last stop for exceptions that event handlers let out.
 * Whatever is thrown during Qt's dispatch ends in notify, is worded by MensagemDoErro where it is
 * a standard exception, and goes to the log and the clerk through relatarErro; db::Abort alone
 * passes in silence. PrepararInterface sets the locale, installs the behaviours shared by the
 * windows and then loads Qt's translations, so the application object must exist before it is
 * called.
 */
#include "platform/ui/Aplicacao.h"

#include "platform/ui/Atalhos.h"
#include "platform/ui/DialogoArquivo.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/OrdemTab.h"
#include "platform/ui/TitulosColunas.h"

#include "platform/base/Erro.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaEnum>
#include <QTranslator>
#include <QWidget>
#include <new>
#include <stdexcept>

namespace ui {

namespace {
// A static inside a function is built on first use, so the name can be set or read whatever the
// order in which other globals are initialised.
QString& nomePrograma()
{
    static QString nome;
    return nome;
}

// The error of an event no handler caught: the log gets what it was, the
// clerk the message. While one such message is open, another (a window
// that fails at every repaint behind the box) goes to the log only, so the
// clerk is never buried under boxes.
void relatarErro(const QEvent* evento, const QString& mensagem, const char* detalhe)
{
    const QWidget* janela = QApplication::activeWindow();
    // valueToKey gives null for a type without a name in the enum, such as an event type
    // registered by the program; the log then shows "?".
    const char* tipo = QMetaEnum::fromType<QEvent::Type>().valueToKey(evento ? evento->type() : QEvent::None);
    qCritical().noquote() << QStringLiteral("Erro não tratado (evento %1, janela \"%2\"): %3")
                                 .arg(QString::fromLatin1(tipo ? tipo : "?"),
                                      janela ? janela->windowTitle() : QString(), QString::fromUtf8(detalhe));
    static bool mostrando = false;
    if (mostrando) return;
    mostrando = true;
    // The destructor clears the flag even if showing the message throws; otherwise later errors
    // would reach the log only.
    struct Fim { ~Fim() { mostrando = false; } } fim;
    ErroPadrao(mensagem);
}
}

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

// After a caught exception the event counts as not handled (false). db::Abort is caught ahead of
// the general handlers, so it reaches neither the log nor the message box.
bool Aplicacao::notify(QObject* receptor, QEvent* evento)
{
    try {
        return QApplication::notify(receptor, evento);
    } catch (const db::Abort&) {
        // Given up on purpose: the action said what it had to.
    } catch (const std::exception& erro) {
        relatarErro(evento, MensagemDoErro(erro), erro.what());
    } catch (...) {
        relatarErro(evento, QStringLiteral("Ocorreu um erro inesperado e a operação não foi concluída."),
                    "exceção de tipo desconhecido");
    }
    return false;
}

QString MensagemDoErro(const std::exception& erro)
{
    // Tested first, so an error that carries its own text keeps it even if it also derives from
    // one of the standard types below.
    if (const auto* e = dynamic_cast<const ErroComMensagem*>(&erro)) return e->mensagem();
    if (dynamic_cast<const std::overflow_error*>(&erro) || dynamic_cast<const std::range_error*>(&erro)
        || dynamic_cast<const std::out_of_range*>(&erro))
        return QStringLiteral("Um valor passou do limite que o sistema calcula e a operação não foi concluída.");
    if (dynamic_cast<const std::domain_error*>(&erro))
        return QStringLiteral("O cálculo pedia uma divisão por zero e a operação não foi concluída.");
    if (dynamic_cast<const std::bad_alloc*>(&erro))
        return QStringLiteral("Falta memória para concluir a operação; ela não foi concluída.");
    return QStringLiteral("Ocorreu um erro inesperado e a operação não foi concluída.");
}

void DefinirNomeDoPrograma(const QString& nome) { nomePrograma() = nome; }

QString NomeDoPrograma() { return nomePrograma().isEmpty() ? QApplication::applicationName() : nomePrograma(); }

QString PastaTraducoesQt() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool PrepararInterface(QString* aviso)
{
    // A new default affects QLocale objects made after it, so it is set before the other steps.
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    InstalarDigitacao();
    AtalhoMaisProximoVence();
    OrdenarTabAoMostrar();
    ListasEmPortuguesEmTodoDialogoDeArquivo();
    TitulosInteirosAoMostrar();
    // Set only after a successful load: a later call then returns here, while a call after a
    // failure tries the load again.
    static QTranslator* qt = nullptr;
    if (qt) return true;
    auto* t = new QTranslator(qApp);
    // Qt tries the full locale name first and then shorter ones, so qtbase_pt serves when there is
    // no qtbase_pt_BR.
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
