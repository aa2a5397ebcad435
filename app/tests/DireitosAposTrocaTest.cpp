// A right is checked when the action writes, for the user logged in then.
// On the whole program and both back-ends, windows are opened by a user who
// holds the rights, left open, and another user who lacks one logs in with
// "Logar com outro usuário" (typed in the login window as a clerk types):
// - every window a command opens only with a right: it goes when nothing in
//   it is unsaved; with an edit left in it, it stays, edit and all, and each
//   of its buttons, a key and closing it are refused with «Desculpe, você não
//   tem permissão»;
// - every action of the table of guarded actions (acoes::Tabela) is tried
//   in its window by the user without its right: refused with its message;
// and in every case nothing at all is written (every table of the database
// is compared before and after). The users window of the issue is typed
// through as the clerk did, with a screenshot (PRADOMERIS_CAPTURA).
#include "AplicacaoTeste.h"

#include "core/Direitos.h"
#include "core/Login.h"
#include "core/UPermissoes.h"
#include "finance/RegrasCaixa.h"
#include "sales/VendaBalcao5.h"
#include "receivables/Contratos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/Janelas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QMenu>
#include <QTimer>

#include <map>
#include <set>

namespace {

using aplicacaoteste::Aplicacao;

// A clerk who says yes to every question, and the texts shown; a dialog
// that opens is looked at and closed (named in `dialogos`).
class RespostasTroca : public ui::Responder {
public:
    // InstalarResponder hands back the responder that was in force, and the destructor puts it
    // back. Instances must therefore nest: one that outlived a responder installed after it would
    // restore the wrong one.
    RespostasTroca() { m_anterior = ui::InstalarResponder(this); }
    ~RespostasTroca() override { ui::InstalarResponder(m_anterior); }
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        // The text is kept before the answer is chosen, so the list holds the questions in the
        // order they were shown, whatever was answered.
        textos << p.texto;
        ui::Resposta r;
        // Sim wins over OK, and OK over the first button offered. An empty list is answered with
        // OK before first() is reached, since first() needs at least one element. Because the
        // clerk agrees wherever he can, an action that stops was stopped by the program and not by
        // his answer.
        r.botao = p.botoes.contains(ui::Botao::Sim) ? ui::Botao::Sim
            : p.botoes.contains(ui::Botao::OK)      ? ui::Botao::OK
            : p.botoes.isEmpty()                    ? ui::Botao::OK
                                                    : p.botoes.first();
        return r;
    }
    // Grows until a test clears it. The tests clear it just before a step, so what it holds
    // afterwards belongs to that step alone.
    QStringList textos;
    // Class names of the dialogs that vigiar() rejected. A step that opened a dialog instead of
    // being refused is recognised by them in the failure text.
    QStringList dialogos;

private:
    ui::Responder* m_anterior = nullptr;
};

// The stored rows of every table, table by table.
using RetratoDoBanco = std::map<QString, QByteArray>;

// Goes through the tables of the first snapshot and names those whose hash differs or that the
// second one lacks. With a = {X:1, Y:2} and b = {X:1, Y:3} the result is {Y}; equal snapshots give
// an empty list, which is what the tests compare with.
QStringList tabelasMudadas(const RetratoDoBanco& a, const RetratoDoBanco& b)
{
    QStringList r;
    for (const auto& [t, h] : a) {
        const auto i = b.find(t);
        if (i == b.end() || i->second != h) r << t;
    }
    return r;
}

// A login here runs on two levels. logar() leaves the name in m_logando and triggers the command,
// which blocks in the modal login window; the timer keeps firing inside that window's event loop
// and vigiar() types the name and password there. The casos...() functions only build descriptions
// of cases; verificarAcoes() later runs their lambdas, switching users and taking snapshots of the
// database around them.
template <class B>
class DireitosAposTroca : public Aplicacao<B> {
protected:
    using Aplicacao<B>::principal;
    using Aplicacao<B>::senha;

    void SetUp() override
    {
        // The base comes first: the main window, the login window and the database used below are
        // expected to exist once it returns.
        Aplicacao<B>::SetUp();
        // A base that skipped or failed may have left no window or database, so nothing below may
        // run then.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // Created after the base set-up so that it is the responder in force during the test.
        respostas = std::make_unique<RespostasTroca>();
        // One password for everyone, stored as the editor stores it (a plain
        // one would be rewritten at the first login).
        m_hash = login::HashSenha(kSenha);
        // An empty list of missing rights makes the administrator, with every right. His row must
        // be stored before the login at the end of this method.
        usuario({});
        // The login command has to go through ExecutarLogin, because logar() counts on a modal
        // login window that vigiar() can type into.
        TFMenuPrincipal::DefinirLogin([](TFMenuPrincipal& w) { return ExecutarLogin(w); });
        vigia.setInterval(20);
        // The lambda holds this without a context object. That is sound because the timer is a
        // member of the fixture: when it is destroyed the connection goes with it.
        QObject::connect(&vigia, &QTimer::timeout, [this] { vigiar(); });
        vigia.start();
        // Must follow the start of the timer. Without it the modal login window would wait for
        // typing that nobody does, and the test would hang.
        logar(kAdministrador);
    }
    void TearDown() override
    {
        // Stopped before respostas is released, because vigiar() writes to it when it finds a
        // dialog.
        vigia.stop();
        // One of the registration cases starts profile 6 and leaves it on; it is put back here so
        // that it does not reach the next test.
        perfil::Iniciar(0);
        // Whatever a case left guarded closes under the administrator.
        if (principal && !this->IsSkipped()) {
            // With every right answered "T", the cancelling below and the closing in the base are
            // not refused on account of whoever was logged in last.
            direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
            // Rows still in insert or edit are cancelled window by window, so that no window has
            // unsaved work when the base closes them.
            for (QMdiSubWindow* s : principal->mdiArea()->subWindowList())
                for (db::Dataset* ds : datasetsEmEdicao(s->widget())) ds->Cancel();
        }
        // Gives the previous responder back before the base tear-down, the reverse of the order in
        // SetUp.
        respostas.reset();
        Aplicacao<B>::TearDown();
    }

    db::Database& banco() { return DataModule1->Ravavozov; }
    // First column of the first row, or an invalid QVariant when the query returns no row. The
    // callers lean on that: toInt() of it is 0 and toString() is empty.
    QVariant valor(const QString& sql, const QVariantList& p = {})
    {
        db::sql::Statement st = db::sql::exec(banco(), sql, p);
        return st->next() ? st->value(0) : QVariant();
    }
    void exec(const QString& sql, const QVariantList& p = {}) { db::sql::exec(banco(), sql, p); }

    // A user holding every right but those named; his name tells which.
    QString usuario(const QList<Direito>& sem)
    {
        // The name is built from the columns of the missing rights, in the order given: a single
        // right stored in column Caixa gives SEM_CAIXA. The same list gives the same name again,
        // while another order of the same rights would make another user.
        QStringList colunas;
        for (Direito d : sem) colunas << direitos::Coluna(d);
        const QString nome = colunas.isEmpty() ? kAdministrador : QStringLiteral("SEM_") + colunas.join(u'_').toUpper();
        // Makes the method repeatable: a user already stored is returned as he is and nothing is
        // inserted.
        if (valor(QStringLiteral("SELECT COUNT(*) FROM Splash WHERE Nome = ?"), {nome}).toInt() > 0) return nome;
        QStringList cols{QStringLiteral("Nome"), QStringLiteral("Senha"), QStringLiteral("FormulaProducao")};
        QVariantList vals{nome, m_hash, QStringLiteral("0")};
        QStringList marcas{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
        // Columns, values and placeholders grow together, one of each per right after the three
        // fixed ones; with two rights there would be five of each. If they fell out of step,
        // values would be bound to the wrong columns.
        for (Direito d : direitos::Todos()) {
            cols << direitos::Coluna(d);
            vals << (sem.contains(d) ? QStringLiteral("F") : QStringLiteral("T"));
            marcas << QStringLiteral("?");
        }
        exec(QStringLiteral("INSERT INTO Splash (%1) VALUES (%2)").arg(cols.join(u", "), marcas.join(u", ")), vals);
        return nome;
    }

    // "Logar com outro usuário" as the clerk does it: Ctrl+L on the main
    // window, the name and the password typed, Enter.
    void logar(const QString& nome)
    {
        // Set before the trigger, because the trigger does not return until the login window has
        // closed; by then vigiar() must already have found the name.
        m_logando = nome;
        QAction* a = menu::Acao(*principal, QStringLiteral("Logarcomoutrousuario1"));
        ASSERT_TRUE(a);
        a->trigger();
        QApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests posted at this level, so they
        // are sent explicitly. Only then are the windows closed by the switch really gone and the
        // QPointers to them null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // vigiar() empties the name when it starts typing, so a name still here means that the
        // login window was not met. Such a fatal failure leaves this helper only; the caller goes
        // on.
        ASSERT_TRUE(m_logando.isEmpty()) << "a janela de login não apareceu";
        // Typing alone does not prove the login. The panel of the main window showing the new name
        // does.
        ASSERT_EQ(principal->Painel(1), nome);
        // Back on the main window, as after the login window closes.
        principal->activateWindow();
        (void)QTest::qWaitForWindowActive(principal.get(), 1000);
    }

    // The same through the main window's context menu: a right click on its
    // free area, then the entry "Logar com outro usuário".
    void logarPeloMenu(const QString& nome)
    {
        // The same handover as in logar(): the click on the entry blocks in the login window, so
        // the name has to be waiting beforehand.
        m_logando = nome;
        QWidget* area = principal->mdiArea()->viewport();
        // Sixty pixels from the right edge at half height: in an area of 800 by 600 that is (740,
        // 300). The event is sent straight to the viewport, so a child window lying over the point
        // would not take it.
        const QPoint ponto(area->width() - 60, area->height() / 2);
        QContextMenuEvent clique(QContextMenuEvent::Mouse, ponto, area->mapToGlobal(ponto));
        QApplication::sendEvent(area, &clique);
        QMenu* popup = principal->PopupMenu1();
        // The popup may show a little later than the event, hence the wait of at most two seconds.
        // Its geometry is read only once it is visible.
        ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 2000)) << "o menu não abriu";
        QAction* entrada = menu::Acao(*principal, QStringLiteral("Logarcomoutrousuario1"));
        // Checks that the entry reads as the clerk sees it, since the action is looked up by its
        // internal name.
        ASSERT_EQ(entrada->text(), QStringLiteral("Logar com outro usuário"));
        // Clicks the middle of the entry's rectangle in the popup instead of triggering the
        // action, so the whole path from the right click to the login is used.
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(entrada).center());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_TRUE(m_logando.isEmpty()) << "a janela de login não apareceu";
        ASSERT_EQ(principal->Painel(1), nome);
    }

    // Types the login when its window shows; closes any other dialog.
    void vigiar()
    {
        // Typing and closing run code that may process events, and the timer can fire again within
        // them. The flag makes such an inner call return at once, so the typing is not mixed with
        // a second one.
        if (m_vigiando) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        m_vigiando = true;
        // The login window is recognised by identity, before the test for any QDialog. Without
        // that order it could be rejected as an unexpected dialog.
        if (modal == senha.get()) {
            // With no name waiting the login window is left alone. Otherwise the name is taken and
            // cleared before the first key, so later ticks do not type it again, and logar() sees
            // that it was taken up.
            if (!m_logando.isEmpty()) {
                const QString nome = m_logando;
                m_logando.clear();
                senha->ENome()->setFocus();
                janelateste::digitar(senha->ENome(), nome);
                senha->ESenha()->setFocus();
                janelateste::digitar(senha->ESenha(), kSenha);
                janelateste::tecla(senha->ESenha(), Qt::Key_Return);
            }
        } else if (auto* d = qobject_cast<QDialog*>(modal)) {
            // Rejected, not accepted, so the dialog ends as if cancelled; its class name stays
            // behind as evidence that the step got this far.
            respostas->dialogos << QString::fromLatin1(d->metaObject()->className());
            d->reject();
        } else {
            modal->close();
        }
        m_vigiando = false;
    }

    // Reduces each table to one hash of its rows, so two moments can be compared without keeping
    // the data. Only equality of the hashes matters, and tabelasMudadas() can say which table
    // changed but not which row.
    RetratoDoBanco retrato()
    {
        RetratoDoBanco r;
        // One transaction for all the reads: a server's commit for each would cost more than the read.
        db::Transaction leitura(banco());
        for (const db::TableDef* t : db::Schema::all()) {
            QStringList linhas;
            try {
                // A table name cannot be bound as a parameter, so it is put into the text; it
                // comes from the program's own schema.
                db::sql::Statement st = db::sql::exec(banco(), QStringLiteral("SELECT * FROM %1").arg(t->name()));
                const int colunas = st->record().count();
                while (st->next()) {
                    QStringList v;
                    for (int i = 0; i < colunas; ++i) v << st->value(i).toString();
                    // The unit separator keeps the borders between columns: the values "ab" and
                    // "c" give another line than "a" and "bc". The record separator used below
                    // does the same between rows.
                    linhas << v.join(QChar(0x1f));
                }
            } catch (const db::Error&) {
                // The table is left out of the map. As both snapshots go through the same schema,
                // a table that cannot be read is missing from both and is not reported as changed.
                continue;   // a table of another database
            }
            // A SELECT without ORDER BY promises no order, so the rows are sorted before hashing.
            // Otherwise the same rows read in another order would look like a write.
            linhas.sort();
            r[t->name()] = QCryptographicHash::hash(linhas.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha1);
        }
        return r;
    }

    // Gathers the datasets with unsaved rows from three places, since a window may reach a dataset
    // by a source among its children, by a control whose source lives elsewhere, or by a grid's
    // model. A null window gives an empty list.
    static QList<db::Dataset*> datasetsEmEdicao(QWidget* janela)
    {
        QList<db::Dataset*> r;
        if (!janela) return r;
        // Several controls usually share one dataset. It is listed once, so a caller that cancels
        // the whole list cancels it a single time.
        const auto anotar = [&r](db::Dataset* ds) {
            if (ds && (ds->state() == db::State::Insert || ds->state() == db::State::Edit) && !r.contains(ds)) r << ds;
        };
        for (ui::FonteDados* f : janela->findChildren<ui::FonteDados*>()) anotar(f->DataSet());
        for (QWidget* w : janela->findChildren<QWidget*>())
            if (auto* c = dynamic_cast<ui::ControleDados*>(w); c && c->Fonte()) anotar(c->Fonte()->DataSet());
        for (QAbstractItemView* v : janela->findChildren<QAbstractItemView*>())
            if (auto* m = qobject_cast<ui::ModeloEdicao*>(v->model())) anotar(&m->dataset());
        return r;
    }

    // Opens the window of a menu entry or toolbar button as the clerk does.
    QWidget* abrir(const QString& entrada)
    {
        // An unknown entry gives null, and so may the command itself when the window does not
        // open. Callers test for both in the same way.
        const menu::Comando* c = menu::Procurar(entrada);
        if (!c) return nullptr;
        // The main window active, as on the clerk's screen: the focus goes
        // where the window puts it.
        principal->activateWindow();
        (void)QTest::qWaitForWindowActive(principal.get(), 1000);
        QWidget* w = menu::Executar(*principal, *c);
        QApplication::processEvents();
        return w;
    }
    void fecharTudo()
    {
        // subWindowList() returns its own list, so closing windows does not disturb the loop.
        for (QMdiSubWindow* s : principal->mdiArea()->subWindowList()) {
            // Closing may delete the subwindow while the events are processed. The QPointer then
            // turns null, and the delete below applies just to a window that refused to close or
            // was merely hidden.
            const QPointer<QMdiSubWindow> p(s);
            s->close();
            QApplication::processEvents();
            if (p) delete p.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Sends the pending deletions first, so a window closed with deleteLater() counts as gone.
    // Both a deleted and a hidden window give false.
    template <class W>
    static bool aberta(const QPointer<W>& w)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return w && w->isVisible();
    }

    void inserir(const QString& tabela, const bancoteste::Valores& v) { bancoteste::Inserir(banco(), tabela, v); }
    // A click as the mouse gives it: through the screen's window, at the
    // control's place (the program sees it before any control does). False
    // when something else lies at that place.
    bool clicarNaTela(QWidget* w, QPoint ponto = {})
    {
        // A default QPoint, which is (0, 0), stands for the centre of the control; the exact top
        // left corner can therefore not be asked for.
        if (ponto.isNull()) ponto = w->rect().center();
        QWidget* topo = w->window();
        const QPoint naJanela = w->mapTo(topo, ponto);
        // childAt() gives the innermost visible widget at that place. Only the control itself or
        // something inside it is accepted; for anything else, or nothing, no click is made and the
        // caller learns it from the result.
        QWidget* ali = topo->childAt(naJanela);
        if (ali != w && !w->isAncestorOf(ali)) return false;
        // The click goes to the native window and not to the widget, so Qt finds the receiver
        // itself as it does for a real mouse. A guard that watches the events of the whole
        // application is thereby passed through and not bypassed.
        QTest::mouseClick(topo->windowHandle(), Qt::LeftButton, {}, naJanela);
        QApplication::processEvents();
        return true;
    }
    // A missing button is a non-fatal failure here, because ASSERT_TRUE cannot be used in a
    // function that returns a value. Callers must still expect null.
    static QAbstractButton* botao(QWidget* janela, const char* nome)
    {
        auto* b = janela ? janela->findChild<QAbstractButton*>(QLatin1String(nome)) : nullptr;
        EXPECT_TRUE(b) << nome;
        return b;
    }
    static void clicar(QWidget* janela, const char* nome)
    {
        if (QAbstractButton* b = botao(janela, nome)) {
            // A disabled button ignores the mouse and would show no message. Checking it
            // separately tells a greyed button apart from a right that was not checked.
            EXPECT_TRUE(b->isEnabled()) << nome;
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
        }
    }

    // One guarded action: what the administrator leaves open (rows, window,
    // the row shown, an edit typed), then what the user without the right
    // does there; each step is refused with `mensagem` (among the texts the
    // step shows) and nothing is written.
    struct Passo {
        // Names the step in the trace of a failure and in the printed summary.
        const char* oque;
        // Receives the window that preparar returned. It is skipped when an earlier step made the
        // window go, and the step then fails for want of its message.
        std::function<void(QWidget*)> fazer;
        // The refusal expected. It is compared as the beginning of a shown text, so a message that
        // goes on with details still matches. Actions with a wording of their own override it.
        QString mensagem = direitos::MensagemSemPermissao;
    };
    // One entry of the table that verificarAcoes() works through. The lambdas run long after the
    // function that built them has returned, so they must hold what they use by value, except for
    // the fixture itself.
    struct CasoAcao {
        AcaoGuardada acao;
        // Runs with the administrator logged in and returns the window, or null when the situation
        // could not be built, which counts as a failure. It runs once per right of the action, so
        // it must cope with rows it has already inserted.
        std::function<QWidget*()> preparar;
        // Carried out in order on the same window, each with its own cleared list of texts.
        QList<Passo> passos;
        // An action whose refusal writes what the rule says instead (a price
        // raised to the one offered): what must stand, in place of "nothing
        // written".
        std::function<void()> conferir = {};
    };
    // An action guarded by two rights is tried twice, each time by a user who lacks just one of
    // them, so each right is shown to be needed by itself. The order is fixed: administrator,
    // clean desk, preparation, new user, snapshot, switch, steps, comparison.
    void verificarAcoes(const QList<CasoAcao>& casos)
    {
        QStringList resultados;
        for (const CasoAcao& caso : casos) {
            const acoes::Linha& linha = acoes::De(caso.acao);
            for (Direito d : linha.direitos) {
                const QString nome = linha.janela + QStringLiteral(" / ") + linha.legenda + QStringLiteral(" (sem ")
                                     + direitos::Coluna(d) + u')';
                SCOPED_TRACE(nome.toStdString());
                // The round before ended with the restricted user logged in, and the preparation
                // needs the administrator's rights.
                this->logar(kAdministrador);
                this->fecharTudo();
                // A step may close the window, so it is held by a QPointer and tested before each
                // use.
                const QPointer<QWidget> janela = caso.preparar();
                if (!janela) {
                    ADD_FAILURE() << "a janela não abriu";
                    continue;
                }
                // Creating the user writes a row to Splash, so it has to come before the snapshot;
                // after it, the row would be reported as something the refused action wrote.
                const QString sem = this->usuario({d});
                // Taken after the preparation and before the switch. The rows of the preparation
                // are already in it, while anything stored by the switch itself, such as an edit
                // saved on closing, would show as a change.
                const RetratoDoBanco antes = this->retrato();
                this->logar(sem);
                QStringList obtidos;
                for (const Passo& p : caso.passos) {
                    SCOPED_TRACE(p.oque);
                    respostas->textos.clear();
                    respostas->dialogos.clear();
                    if (janela) p.fazer(janela);
                    QApplication::processEvents();
                    bool recusou = false;
                    // One matching text is enough, because a question may come before the refusal:
                    // with the texts {question, refusal} the step passes, with {question} alone it
                    // fails.
                    for (const QString& t : respostas->textos) recusou = recusou || t.startsWith(p.mensagem);
                    EXPECT_TRUE(recusou) << respostas->textos.join(u'|').toStdString() << " "
                                         << respostas->dialogos.join(u'|').toStdString();
                    obtidos << QString::fromUtf8(p.oque) + QStringLiteral(": ")
                                   + (recusou ? QStringLiteral("recusado")
                                              : QStringLiteral("[%1] [%2]").arg(respostas->textos.join(u'|'),
                                                                                 respostas->dialogos.join(u'|')));
                }
                QStringList mudou = tabelasMudadas(antes, this->retrato());
                if (caso.conferir) {
                    caso.conferir();
                    // This action is allowed to write, so the list of changed tables is not held
                    // against it. It is replaced by a note, and the judgement rests with conferir.
                    mudou = {QStringLiteral("(o que a regra grava na recusa, conferido)")};
                } else {
                    EXPECT_EQ(mudou, QStringList());
                }
                resultados << nome + QStringLiteral(" -> ") + obtidos.join(QStringLiteral("; "))
                                  + QStringLiteral("; gravou: ") + (mudou.isEmpty() ? QStringLiteral("nada") : mudou.join(u','));
            }
        }
        std::printf("[acoes] %s\n", resultados.join(QStringLiteral("\n[acoes] ")).toUtf8().constData());
    }

    // ---- the cases, window by window

    // The registrations window: each register's delete and post, the block
    // and the service's formula.
    QList<CasoAcao> casosCadastros()
    {
        // What varies between the registers: the page, the navigator with delete and edit, and the
        // separate navigator with save.
        struct Aba {
            AcaoGuardada acao;
            const char* pagina;
            const char* movimento;
            const char* gravacao;
        };
        const QList<Aba> abas = {
            {AcaoGuardada::GravarCliente, "TSCliente", "DBNMovCliente2", "DBNavigator15"},
            {AcaoGuardada::GravarFornecedor, "TSFornecedor", "DBNMovFornecedor", "DBNavigator16"},
            {AcaoGuardada::GravarProduto, "TSProdutos", "DBNMovProdutos", "DBNavigator17"},
            {AcaoGuardada::GravarVendedor, "TSVendedores", "DBNMovVendedores", "DBNavigator18"},
            {AcaoGuardada::GravarOperacao, "TSOperacoes", "DBNMovOperacoes", "DBNavigator20"},
            {AcaoGuardada::GravarContaCorrente, "TSCCorrente", "DBNMovCC", "DBNavigatorCC"},
            {AcaoGuardada::GravarPlanoContas, "TSDespesas", "DBNMovDespesas", "DBNavigator21"},
            {AcaoGuardada::GravarFaturador, "TSFaturadores", "DBNMovFaturadores", "DBNavigator19"},
        };
        // The window on a register's page, its rows read as they are now.
        const auto abrirNa = [this](const char* pagina) -> QWidget* {
            // Runs before the window opens, so the rows it puts back are there for the datasets to
            // read.
            cadastrosDeTeste();
            QWidget* w = this->abrir(QStringLiteral("TBCadastro"));
            if (!w) return nullptr;
            auto* abas = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            QWidget* p = w->findChild<QWidget*>(QLatin1String(pagina));
            if (abas && p) abas->setCurrentWidget(p);
            // The rows were inserted by SQL, which a dataset already open would not notice. Those
            // driven by the navigators of this page are read again.
            for (ui::DBNavigator* n : p->findChildren<ui::DBNavigator*>())
                if (db::Dataset* ds = n->Fonte() ? n->Fonte()->DataSet() : nullptr; ds && ds->Active()) ds->Refresh();
            QApplication::processEvents();
            return w;
        };
        QList<CasoAcao> r;
        // Each register gives two cases, one for delete and one for save: eight registers make
        // sixteen, and the three appended after the loop bring the list to nineteen.
        for (const Aba& a : abas) {
            // The register is captured by value. The list and the loop variable are gone by the
            // time the lambda is run.
            r.append({a.acao, [abrirNa, a] { return abrirNa(a.pagina); },
                      {{"Excluir", [a](QWidget* w) {
                          auto* n = w->findChild<ui::DBNavigator*>(QLatin1String(a.movimento));
                          ASSERT_TRUE(n);
                          QTest::mouseClick(n->BotaoDe(ui::DBNavigator::Excluir), Qt::LeftButton);
                      }}}});
            // The administrator's edit left typed; the other user saves it.
            r.append({a.acao,
                      [abrirNa, a]() -> QWidget* {
                          QWidget* w = abrirNa(a.pagina);
                          if (!w) return nullptr;
                          auto* n = w->findChild<ui::DBNavigator*>(QLatin1String(a.movimento));
                          if (!n) return nullptr;
                          // Puts the record in edit while the administrator still holds the right,
                          // so what is tested later is the save and not the start of the edit.
                          QTest::mouseClick(n->BotaoDe(ui::DBNavigator::Alterar), Qt::LeftButton);
                          QWidget* pagina = w->findChild<QWidget*>(QLatin1String(a.pagina));
                          // Looks for the first box of the page that is shown, can be typed in and
                          // holds text, and types one letter. That leaves a real unsaved change
                          // without tying the case to a field name of each register.
                          for (ui::DBEdit* e : pagina->findChildren<ui::DBEdit*>()) {
                              if (!e->isVisibleTo(pagina) || e->isReadOnly() || !e->Campo()
                                  || e->Campo()->DataType() != db::FieldType::Text)
                                  continue;
                              e->setFocus();
                              janelateste::digitar(e, QStringLiteral("X"));
                              break;
                          }
                          return w;
                      },
                      {{"Gravar", [a](QWidget* w) {
                          auto* g = w->findChild<ui::DBNavigator*>(QLatin1String(a.gravacao));
                          ASSERT_TRUE(g);
                          QTest::mouseClick(g->BotaoDe(ui::DBNavigator::Gravar), Qt::LeftButton);
                      }}}});
        }
        // Under profile 6 the client's credit limit typed by the
        // administrator, saved by the other user.
        r.append({AcaoGuardada::AlterarLimiteCliente,
                  [abrirNa]() -> QWidget* {
                      // Must come before the window opens. It also stays on for the cases that
                      // follow in this list, until TearDown sets the profile back to 0.
                      perfil::Iniciar(6);
                      QWidget* w = abrirNa("TSCliente");
                      auto* n = w ? w->findChild<ui::DBNavigator*>(QStringLiteral("DBNMovCliente2")) : nullptr;
                      auto* limite = w ? w->findChild<ui::DBEdit*>(QStringLiteral("DBELimite")) : nullptr;
                      if (!n || !limite) return nullptr;
                      QTest::mouseClick(n->BotaoDe(ui::DBNavigator::Alterar), Qt::LeftButton);
                      // If the box takes no typing even from the administrator, there would be no
                      // changed limit to save. Null makes the case fail instead of passing without
                      // having tested anything.
                      if (limite->isReadOnly()) return nullptr;
                      limite->setFocus();
                      // The new figure replaces the old one; without the selection the digits
                      // would be added to what the box shows.
                      limite->selectAll();
                      janelateste::digitar(limite, QStringLiteral("5000"));
                      return w;
                  },
                  {{"Gravar", [](QWidget* w) {
                      auto* g = w->findChild<ui::DBNavigator*>(QStringLiteral("DBNavigator15"));
                      ASSERT_TRUE(g);
                      QTest::mouseClick(g->BotaoDe(ui::DBNavigator::Gravar), Qt::LeftButton);
                  }}}});
        r.append({AcaoGuardada::BloquearCliente, [abrirNa] { return abrirNa("TSCliente"); },
                  {{"Bloquear cliente", [](QWidget* w) { clicar(w, "SpeedButton9"); }}}});
        r.append({AcaoGuardada::FormulaServico, [abrirNa] { return abrirNa("TSServicos"); },
                  {{"Fórmula de produção", [](QWidget* w) { clicar(w, "SpeedButton21"); }}}});
        return r;
    }
    // The price table: a price typed by the administrator, saved when the
    // window closes under the other user.
    QList<CasoAcao> casosTabelaPrecos()
    {
        return {{AcaoGuardada::AlterarPrecoTabela,
                 [this]() -> QWidget* {
                     cadastrosDeTeste();
                     QWidget* w = this->abrir(QStringLiteral("TBTabelaPrecos"));
                     auto* grade = w ? w->findChild<QAbstractItemView*>(QStringLiteral("DBGrid1")) : nullptr;
                     auto* m = grade ? qobject_cast<ui::ModeloEdicao*>(grade->model()) : nullptr;
                     if (!m || m->dataset().IsEmpty()) return nullptr;
                     // The edit is made through the dataset and not by keys, so the model has to
                     // be reloaded for the grid to show it. The row stays in edit, which gives the
                     // closing of the window something to save.
                     m->dataset().Edit();
                     m->dataset().FieldByName(QStringLiteral("Preco_Tabela")).SetValue(QStringLiteral("7,50"));
                     m->recarregar();
                     return w;
                 },
                 {{"fechar a janela (grava a linha digitada)", [](QWidget* w) { w->parentWidget()->close(); }}}}};
    }

    // The counter sale's change window.
    QList<CasoAcao> casosBalcao()
    {
        return {{AcaoGuardada::AlterarVendaBalcao,
                 [this]() -> QWidget* {
                     // The same menu entry opens different counter windows according to this type:
                     // '1' here, '5' in balcaoDeTeste(). It is written during the preparation, so
                     // it is already in the snapshot.
                     this->exec(QStringLiteral("UPDATE ECF SET Tipo = '1'"));
                     return this->abrir(QStringLiteral("PDV1"));
                 },
                 {{"Alterar / excluir vendas", [](QWidget* w) { clicar(w, "SBBaixa"); }}}}};
    }

    // The counter sale of types 4 to 6: the price and the credit limit read
    // as the line is written, a product registered at the counter.
    QList<CasoAcao> casosBalcao5()
    {
        // Opens the counter and, when asked, fills in a line up to its quantity. Without a line it
        // returns the bare window, which is all the case of the new product needs.
        const auto abrir5 = [this](bool comLinha, const char* preco) -> QWidget* {
            balcaoDeTeste();
            QWidget* w = this->abrir(QStringLiteral("PDV1"));
            if (!w || !comLinha) return w;
            digitarBalcao(w, "ECPF", QStringLiteral("123456789/09"));
            digitarBalcao(w, "EPedido", QStringLiteral("12"));
            digitarBalcao(w, "EProduto", QStringLiteral("0001"));
            auto* vendedor = w->findChild<QComboBox*>(QStringLiteral("CBVendedor"));
            vendedor->setFocus();
            // The name must be the one balcaoDeTeste() stores. With a text not in the list
            // findText() gives -1, and the box would be left without a salesman.
            vendedor->setCurrentIndex(vendedor->findText(QStringLiteral("JOAO BALCAO")));
            digitarBalcao(w, "MPreco", QString::fromLatin1(preco));
            // Stops with the focus on the quantity. The Enter there writes the line, and that
            // belongs to the step done by the other user.
            w->findChild<QWidget*>(QStringLiteral("EQuantidade"))->setFocus();
            return w;
        };
        return {
            {AcaoGuardada::AlterarPrecoBalcao, [abrir5] { return abrir5(true, "20"); },
             {{"quantidade (preço abaixo do oferecido)", [this](QWidget* w) { digitarBalcao(w, "EQuantidade", QStringLiteral("1")); },
               sales::msgbalcao5::SemPermissaoPreco}},
             [this] {
                 // The line stands at the price offered, not at the one typed
                 // under the other user's right.
                 EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Tipo = 'Saída' AND Produto = '0001'")).toInt(), 1);
                 // The two back-ends store money differently. fromDb() turns the stored value into
                 // the raw integer of a Money field, so a single comparison serves both.
                 const Currency preco = Currency::fromRaw(
                     db::sql::fromDb(banco().backend(), db::FieldType::Money,
                                     valor(QStringLiteral("SELECT Preco FROM Estoque WHERE Tipo = 'Saída' AND Produto = '0001'")))
                         .toLongLong());
                 // The table price of 20 raised by the 10 per cent of Percentual3 is 22, the price
                 // offered. The 20 typed lies below it, so the line has to stand at 22.
                 EXPECT_EQ(preco, Currency::fromInt(22));
             }},
            // 950,00 open: a first line of 110,00 passes under the
            // administrator; the next goes past the limit.
            {AcaoGuardada::ExcederLimiteBalcao,
             [this, abrir5]() -> QWidget* {
                 QWidget* w = abrir5(true, "22");
                 if (!w) return nullptr;
                 // This line is what makes the step go too far. The client owes 950 of a limit of
                 // 1000, so one piece at 22 would come to 972 and pass; with 5 x 22 = 110 added
                 // first, 950 + 110 + 22 = 1082 is above the limit.
                 digitarBalcao(w, "EQuantidade", QStringLiteral("5"));
                 digitarBalcao(w, "EProduto", QStringLiteral("0001"));
                 w->findChild<QWidget*>(QStringLiteral("EQuantidade"))->setFocus();
                 return w;
             },
             {{"quantidade acima do limite", [this](QWidget* w) { digitarBalcao(w, "EQuantidade", QStringLiteral("1")); },
               sales::msgbalcao5::AcimaDoLimite}}},
            {AcaoGuardada::CadastrarProdutoBalcao, [abrir5] { return abrir5(false, ""); },
             {{"produto novo", [this](QWidget* w) {
                 // A code that no test row has, so the counter offers to register the product; the
                 // description typed next completes the attempt.
                 digitarBalcao(w, "EProduto", QStringLiteral("novo9"));
                 digitarBalcao(w, "EDescricaoProduto", QStringLiteral("CHAVE INGLESA"));
             }}}},
        };
    }
    void digitarBalcao(QWidget* w, const char* nome, const QString& texto)
    {
        auto* e = w->findChild<QWidget*>(QLatin1String(nome));
        ASSERT_TRUE(e) << nome;
        e->setFocus();
        // The text replaces what the box shows. Controls that are no line edits receive the keys
        // as they are.
        if (auto* l = qobject_cast<QLineEdit*>(e)) l->selectAll();
        janelateste::digitar(e, texto);
        // Enter where the focus is, inside the window.
        QWidget* foco = QApplication::focusWidget();
        // Typing may move the focus, and Enter has to go where a clerk's key would. If the focus
        // has left the window, or there is none, Enter goes to the box that was typed into.
        janelateste::tecla(foco && w->isAncestorOf(foco) ? foco : e, Qt::Key_Return);
        QApplication::processEvents();
    }
    void balcaoDeTeste()
    {
        // Done on every call, ahead of the early return, because another case may have set the
        // type to '1'.
        exec(QStringLiteral("UPDATE ECF SET Tipo = '5'"));
        // Client 00007 stands for the whole set: when he exists, the rest is taken to be there as
        // well, and nothing is inserted twice.
        if (valor(QStringLiteral("SELECT COUNT(*) FROM Cad_Clientes WHERE Cliente = '00007'")).toInt() > 0) return;
        // Product 0001 has to exist before the UPDATE below, which would otherwise change no row
        // and leave the price of 20 unset.
        cadastrosDeTeste();
        exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('01', 'Ferragens', 'Não')"));
        exec(QStringLiteral("UPDATE Cad_Produtos SET Preco_Tabela = 20, Grosso = 15, Custo = 8, Grupo = '01' WHERE Produto = '0001'"));
        exec(QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00012', 'JOAO BALCAO', 5)"));
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Classificacao, CCorrente, CGC, Limite, Comissao) "
                            "VALUES ('00007', 'CLIENTE TRES', '03', 'F', '123.456.789-09', 1000, 4)"));
        // The percentage is needed in the table whether or not it already has a row, so it is
        // inserted in an empty table and updated otherwise.
        if (valor(QStringLiteral("SELECT COUNT(*) FROM TabelaPrecos")).toInt() == 0)
            exec(QStringLiteral("INSERT INTO TabelaPrecos (Percentual3) VALUES (10)"));
        else
            exec(QStringLiteral("UPDATE TabelaPrecos SET Percentual3 = 10"));
        // Forty pieces in stock, well above the six the longest case sells, so that a shortage
        // does not stop the sale before the price or limit is looked at.
        exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES ('0001', 40, 'F')"));
        // An open title of 950, due in five days and so not overdue. It leaves the client 50 of
        // his limit of 1000.
        inserir(QStringLiteral("CAReceber"), {{"Cliente", "00007"}, {"Valor", 950}, {"Documento", "LIMITE"},
                                              {"Vencimento", QDate::currentDate().addDays(5)}, {"Cancelado", "F"}});
    }

    // The users window, left with the administrator's edit (without one it
    // closes at the switch): the other user's save and delete.
    QList<CasoAcao> casosPermissoes()
    {
        const auto abrirEditando = [this]() -> QWidget* {
            // The cast gives null both when nothing opened and when another window did, and the
            // case then fails as not opened.
            auto* w = qobject_cast<TFPermissoes*>(this->abrir(QStringLiteral("Permissoes1")));
            if (!w) return nullptr;
            // The edit is begun before the switch and one letter is typed, so both the save and
            // the delete are tried on a window that had a reason to stay.
            QTest::mouseClick(w->Movimentacao()->BotaoDe(ui::DBNavigator::Alterar), Qt::LeftButton);
            w->EEmail()->setFocus();
            janelateste::digitar(w->EEmail(), QStringLiteral("x"));
            return w;
        };
        // Makes the step for one button. The button is looked up when the step runs, in the window
        // passed to it.
        const auto navegador = [](ui::DBNavigator::Botao b) {
            return [b](QWidget* w) {
                QTest::mouseClick(qobject_cast<TFPermissoes*>(w)->Movimentacao()->BotaoDe(b), Qt::LeftButton);
            };
        };
        return {{AcaoGuardada::GravarUsuario, abrirEditando, {{"Gravar", navegador(ui::DBNavigator::Gravar)}}},
                {AcaoGuardada::ExcluirUsuario, abrirEditando, {{"Excluir", navegador(ui::DBNavigator::Excluir)}}}};
    }

    // The freight document window on a document of yesterday.
    QList<CasoAcao> casosConhecimento()
    {
        const auto abrirConhecimento = [this]() -> QWidget* {
            cadastrosDeTeste();
            // Inserted just when the table is empty, so the two cases and their repetitions share
            // one document. Its date is set relative to today, which keeps it a document of the
            // day before whenever the test runs.
            if (valor(QStringLiteral("SELECT COUNT(*) FROM Vendas")).toInt() == 0)
                inserir(QStringLiteral("Vendas"), {{"Chave", "000001"}, {"Documento", "000001"}, {"Cliente", "00001"},
                                                   {"Emissao", QDate::currentDate().addDays(-1)}, {"ER", "F"}});
            return this->abrir(QStringLiteral("TBVendas2"));
        };
        return {{AcaoGuardada::AlterarConhecimentoAnterior, abrirConhecimento,
                 {{"Alterar", [](QWidget* w) { clicar(w, "DBNMovVendas2"); }}}},
                {AcaoGuardada::CancelarConhecimento, abrirConhecimento,
                 {{"Cancelar venda", [](QWidget* w) { clicar(w, "SBCancelamento"); }}}}};
    }

    // The receivables window: a title open, one settled, a split's pieces,
    // a pending order's title.
    QList<CasoAcao> casosCAR()
    {
        // The argument modos is the number of clicks on SBAltera before the title is looked for.
        // The settled title needs two, the others none.
        const auto abrirCAR = [this](const QString& documento, int modos = 0) -> QWidget* {
            titulosDeTeste();
            QWidget* w = this->abrir(QStringLiteral("TBCARBaixa"));
            if (!w) return nullptr;
            // The list is switched first and searched afterwards, since the title has to be found
            // among the rows then shown.
            for (int i = 0; i < modos; ++i) clicar(w, "SBAltera");
            // The title is found as the clerk finds it: by its document.
            auto* lista = w->findChild<ui::DBGrid*>();
            if (!lista || !lista->Fonte() || !lista->Fonte()->DataSet()) return nullptr;
            // A title that is not in the list gives null. Going on would try the action on
            // whatever row happened to be current.
            if (!lista->Fonte()->DataSet()->Locate(QStringLiteral("Documento"), documento)) return nullptr;
            // Locate() moves the dataset; the source is then refreshed so that the window's
            // controls follow to the row found.
            lista->Fonte()->Atualizar();
            return w;
        };
        const auto botaoCAR = [](const char* nome) { return [nome](QWidget* w) { clicar(w, nome); }; };
        return {
            {AcaoGuardada::BaixarTitulo, [abrirCAR] { return abrirCAR(QStringLiteral("ABERTO")); },
             {{"Baixar", botaoCAR("SBBaixa")}}},
            {AcaoGuardada::VendaCredito, [abrirCAR] { return abrirCAR(QStringLiteral("ABERTO")); },
             {{"Venda créd.", botaoCAR("SBVendaCredito")}}},
            {AcaoGuardada::ParcelarTitulo, [abrirCAR] { return abrirCAR(QStringLiteral("ABERTO")); },
             {{"Parcelar", botaoCAR("SBParcelamento")}}},
            {AcaoGuardada::UnificarTitulos, [abrirCAR] { return abrirCAR(QStringLiteral("ABERTO")); },
             {{"Unificar", botaoCAR("SBUnificar")}}},
            {AcaoGuardada::ProrrogarTitulo, [abrirCAR] { return abrirCAR(QStringLiteral("ABERTO")); },
             {{"Prorrogar", botaoCAR("SBProrrogacao")}}},
            {AcaoGuardada::RetornoCobranca, [abrirCAR] { return abrirCAR(QStringLiteral("ABERTO")); },
             {{"Retorno", botaoCAR("SpeedButton2")}}},
            {AcaoGuardada::DesfazerPendencia, [abrirCAR] { return abrirCAR(QStringLiteral("PENDENCIA")); },
             {{"Desfazer pendência (menu da lista)", [](QWidget* w) {
                 // The menu entry is triggered as an action found by name, without opening the
                 // context menu of the list.
                 auto* item = w->findChild<QAction*>(QStringLiteral("DesfazerPendencia"));
                 ASSERT_TRUE(item);
                 item->trigger();
             }}}},
            {AcaoGuardada::DesfazerParcelamento,
             [abrirCAR]() -> QWidget* {
                 // The instalment is found first and SBOrigem is clicked while it is the current
                 // row. Both belong to the preparation, so only the undoing itself is left to the
                 // other user.
                 QWidget* w = abrirCAR(QStringLiteral("PARCELA"));
                 if (w) clicar(w, "SBOrigem");
                 return w;
             },
             {{"Desfazer parcelamento", botaoCAR("SBParcelamento")}}},
            {AcaoGuardada::AcrescimoDescontoTitulo,
             [abrirCAR] { return abrirCAR(QStringLiteral("BAIXADO"), 2); },
             {{"Cheque devolvido", botaoCAR("SBDesconto")}}},
        };
    }
    void titulosDeTeste()
    {
        cadastrosDeTeste();
        // Any title in the table counts as the whole set being there. All six are inserted
        // together, so later calls add nothing.
        if (valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber")).toInt() > 0) return;
        const QDate hoje = QDate::currentDate();
        // Fills in what a title leaves unsaid: due in ten days, a value of 100, not cancelled,
        // client 00001. The values are taken by copy, so the additions stay within the call.
        const auto titulo = [&](const char* documento, bancoteste::Valores v) {
            v.insert(QStringLiteral("Documento"), QString::fromLatin1(documento));
            v.insert(QStringLiteral("Cliente"), QStringLiteral("00001"));
            if (!v.contains(QStringLiteral("Vencimento"))) v.insert(QStringLiteral("Vencimento"), hoje.addDays(10));
            if (!v.contains(QStringLiteral("Valor"))) v.insert(QStringLiteral("Valor"), 100);
            v.insert(QStringLiteral("Cancelado"), QStringLiteral("F"));
            inserir(QStringLiteral("CAReceber"), v);
        };
        titulo("ABERTO", {{"Chave", "00001"}, {"Origem", "0"}});
        // A second open title of the same client, so that unifying has something to join with the
        // first.
        titulo("ABERTO2", {{"Chave", "00002"}, {"Origem", "0"}});
        titulo("BAIXADO", {{"Chave", "00003"}, {"Origem", "0"}, {"Recebimento", hoje}});
        titulo("PENDENCIA", {{"Chave", "00004"}, {"Origem", "E"}});
        titulo("ORIGEM", {{"Chave", "00005"}, {"Origem", "PA"}, {"Recebimento", hoje}});
        // Chave2 is not among the values inserted, so it is read back from the stored row. ORIGEM
        // therefore has to be inserted before PARCELA, which points to it through Unificado.
        const qint64 origem = valor(QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Documento = 'ORIGEM'")).toLongLong();
        titulo("PARCELA", {{"Chave", "00006"}, {"Origem", "PN"}, {"Unificado", origem}});
    }

    // The contracts window.
    QList<CasoAcao> casosContratos()
    {
        const auto abrirContratos = [this]() -> QWidget* {
            cadastrosDeTeste();
            if (valor(QStringLiteral("SELECT COUNT(*) FROM Contratos")).toInt() == 0) {
                const QDate hoje = QDate::currentDate();
                // Two contracts of the same client, since unifying needs more than one; the other
                // cases use whichever row is current.
                for (const char* c : {"00001", "00002"})
                    inserir(QStringLiteral("Contratos"), {{"Chave", c}, {"Documento", QStringLiteral("C") + QLatin1String(c)},
                                                         {"Cliente", "00001"}, {"Valor", 100}, {"Emissao", hoje},
                                                         {"Vencimento", hoje.addDays(10)}, {"Acompanhamento", "F"}});
            }
            return this->abrir(QStringLiteral("TBContratos"));
        };
        const auto botaoC = [](const char* nome) { return [nome](QWidget* w) { clicar(w, nome); }; };
        return {
            {AcaoGuardada::ExcluirContrato, abrirContratos, {{"Excluir", botaoC("BExcluir")}}},
            {AcaoGuardada::BaixarContrato, abrirContratos, {{"Baixar", botaoC("SBBaixa")}}},
            {AcaoGuardada::UnificarContratos, abrirContratos, {{"Unificar", botaoC("SBUnificar")}}},
            {AcaoGuardada::DiminuirContrato,
             [abrirContratos]() -> QWidget* {
                 QWidget* w = abrirContratos();
                 if (!w) return nullptr;
                 // The administrator starts the edit through the window's own button. The state is
                 // checked below, because a value set on a dataset that is not in edit would not
                 // be the situation to test.
                 clicar(w, "BAlterar");
                 auto* grade = w->findChild<QAbstractItemView*>(QStringLiteral("DBGContratos"));
                 auto* m = grade ? qobject_cast<ui::ModeloEdicao*>(grade->model()) : nullptr;
                 if (!m || m->dataset().state() != db::State::Edit) return nullptr;
                 // The contracts are stored with a value of 100, so 60 makes it a reduction. The
                 // save is then refused with the message for that rule and not with the general
                 // one.
                 m->dataset().FieldByName(QStringLiteral("Valor")).SetValue(QStringLiteral("60"));
                 m->recarregar();
                 return w;
             },
             {{"Gravar o valor menor", botaoC("BGravar"), receivables::MensagemDiminuirContrato}}},
        };
    }

    // The payable forecasts window.
    QList<CasoAcao> casosPrevisoes()
    {
        const auto abrirPrevisoes = [this]() -> QWidget* {
            // Comes before the forecast because that row refers to expense 0101, which is one of
            // the test registrations.
            cadastrosDeTeste();
            if (valor(QStringLiteral("SELECT COUNT(*) FROM Orcamento")).toInt() == 0) {
                const QDate hoje = QDate::currentDate();
                inserir(QStringLiteral("Orcamento"), {{"Chave", "00001"}, {"Emissao", hoje}, {"Vencimento", hoje.addDays(5)},
                                                      {"Documento", "P1"}, {"Historico", "ALUGUEL"}, {"Valor", 100},
                                                      {"Despesa", "0101"}, {"ER", "F"}, {"Origem", "0"}, {"Custo", "Não"}});
            }
            return this->abrir(QStringLiteral("TBDespesasPagar"));
        };
        return {
            {AcaoGuardada::ExcluirPrevisao, abrirPrevisoes, {{"Excluir", [](QWidget* w) { clicar(w, "BExcluir"); }}}},
            {AcaoGuardada::BaixarPrevisao, abrirPrevisoes, {{"Baixar", [](QWidget* w) { clicar(w, "SBBaixa"); }}}},
        };
    }

    // The cash book: a row of yesterday typed by the administrator.
    QList<CasoAcao> casosCaixa()
    {
        return {{AcaoGuardada::LancamentoCaixaAnterior,
                 [this]() -> QWidget* {
                     cadastrosDeTeste();
                     QWidget* w = this->abrir(QStringLiteral("TBCaixa"));
                     auto* n = w ? w->findChild<ui::DBNavigator*>(QStringLiteral("DBNavigator9")) : nullptr;
                     if (!n) return nullptr;
                     QTest::mouseClick(n->BotaoDe(ui::DBNavigator::Incluir), Qt::LeftButton);
                     db::Dataset* caixa = n->Fonte()->DataSet();
                     // Without a new row there would be no entry to save, so the case is given up
                     // as not prepared.
                     if (caixa->state() != db::State::Insert) return nullptr;
                     // The date of the day before is what makes the entry need this right. It is
                     // set through the dataset, and the source is refreshed at the end so that the
                     // boxes show the row.
                     caixa->FieldByName(QStringLiteral("Data")).SetValue(QDate::currentDate().addDays(-1));
                     // Operation 01 is one of the rows put in by cadastrosDeTeste(), which has run
                     // just before.
                     caixa->FieldByName(QStringLiteral("Operacao")).SetValue(QStringLiteral("01"));
                     caixa->FieldByName(QStringLiteral("Historico")).SetValue(QStringLiteral("ESQUECIDO ONTEM"));
                     caixa->FieldByName(QStringLiteral("Valor")).SetValue(QStringLiteral("10"));
                     n->Fonte()->Atualizar();
                     return w;
                 },
                 {{"Gravar", [](QWidget* w) {
                       auto* n = w->findChild<ui::DBNavigator*>(QStringLiteral("DBNavigator9"));
                       QTest::mouseClick(n->BotaoDe(ui::DBNavigator::Gravar), Qt::LeftButton);
                   },
                   finance::MensagemLancamentoAnterior}}}};
    }

    // The warehouse entry and exit, and the production schedule.
    QList<CasoAcao> casosAlmoxarifado()
    {
        // Copied into the lambdas below, which run after this function has returned.
        const QDate hoje = QDate::currentDate();
        return {
            {AcaoGuardada::CancelarEntradaAlmoxarifado,
             [this, hoje]() -> QWidget* {
                 if (valor(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado")).toInt() == 0)
                     inserir(QStringLiteral("EntradaAlmoxarifado"), {{"Chave", "00001"}, {"Data", hoje}, {"Documento", "NF1"}});
                 return this->abrir(QStringLiteral("EntradaAlmoxarifado1"));
             },
             {{"Cancelar", [](QWidget* w) { clicar(w, "BCancelar"); }}}},
            {AcaoGuardada::CancelarSaidaAlmoxarifado,
             [this, hoje]() -> QWidget* {
                 if (valor(QStringLiteral("SELECT COUNT(*) FROM SaidaAlmoxarifado")).toInt() == 0)
                     inserir(QStringLiteral("SaidaAlmoxarifado"), {{"Chave", "00001"}, {"Data", hoje}, {"Documento", "S1"}});
                 return this->abrir(QStringLiteral("SaidaAlmoxarifado1"));
             },
             {{"Cancelar", [](QWidget* w) { clicar(w, "BCancelar"); }}}},
            {AcaoGuardada::ExecutarProducao, [this] { return this->abrir(QStringLiteral("Programacaodeproducao1")); },
             {{"Executar produção", [](QWidget* w) { clicar(w, "BProducao"); }}}},
        };
    }

    void cadastrosDeTeste()
    {
        // Each row put back when a case removed it.
        const auto garantir = [this](const char* tabela, const char* chave, const bancoteste::Valores& v) {
            const QString t = QString::fromLatin1(tabela), c = QString::fromLatin1(chave);
            // The key is read from the row's own values, so the list must contain the column named
            // as key. A row already there is left untouched, even if a case has changed it: the
            // method restores missing rows, not altered ones.
            if (valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t, c), {v.value(c)}).toInt() == 0) inserir(t, v);
        };
        garantir("Cad_Clientes", "Cliente", {{"Cliente", "00001"}, {"Nome", "CLIENTE UM"}, {"CCorrente", "F"}, {"Bloqueio", "F"},
                                             {"Tipo", "F"}, {"CGC", "123.456.789-09"}, {"Inscricao", "ISENTO"},
                                             {"Fone", "1133334444"}, {"Endereco", "RUA UM, 1"}, {"UF", "SP"},
                                             {"EMail", "um@exemplo.com.br"}});
        // Differs from client 00001 in CCorrente, so the register has both kinds of client.
        garantir("Cad_Clientes", "Cliente", {{"Cliente", "00002"}, {"Nome", "CONTA DOIS"}, {"CCorrente", "T"}, {"Bloqueio", "F"}});
        garantir("Cad_Fornecedores", "Fornecedor", {{"Fornecedor", "00001"}, {"RazaoSocial", "FORNECEDOR UM"}, {"Transportador", "F"}});
        garantir("Cad_Produtos", "Produto", {{"Produto", "0001"}, {"Descricao", "PARAFUSO"}, {"Servico", "F"}, {"Tabela", "T"},
                                            {"Inativo", "F"}, {"Preco_Tabela", 10}, {"Custo", 5}});
        // The counterpart of product 0001 with Servico set, which gives the services page a row
        // for the case of the formula.
        garantir("Cad_Produtos", "Produto", {{"Produto", "0002"}, {"Descricao", "FRETE"}, {"Servico", "T"}, {"Inativo", "F"}});
        garantir("Cad_Vendedor", "Vendedor", {{"Vendedor", "00001"}, {"Nome", "MOTORISTA UM"}});
        garantir("Operacoes", "Operacao", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        garantir("Despesas", "Despesa", {{"Despesa", "0101"}, {"Descricao", "COMBUSTIVEL"}, {"Movimento", "T"}});
        garantir("Cad_Faturadores", "Faturador", {{"Faturador", "01"}, {"Descricao", "DINHEIRO"}});
    }

    static inline const QString kAdministrador = QStringLiteral("ADMINISTRADOR");
    // Typed by vigiar() in clear, and stored for every user as the hash made in SetUp. Both must
    // come from this one constant or no login would pass.
    static inline const QString kSenha = QStringLiteral("senha1");
    // Exists from SetUp to TearDown. Its construction and release install and remove the
    // responder, so the moment of each matters.
    std::unique_ptr<RespostasTroca> respostas;
    QTimer vigia;
    QString m_hash;
    // Name waiting to be typed. Empty means that no login is pending, or that vigiar() has already
    // taken it.
    QString m_logando;
    bool m_vigiando = false;
};

using Bancos = ::testing::Types<bancoteste::SQLite, bancoteste::Firebird>;
TYPED_TEST_SUITE(DireitosAposTroca, Bancos);

// The windows a command opens only with a right, each once.
std::vector<const menu::Comando*> janelasQuePedemDireito()
{
    std::vector<const menu::Comando*> r;
    QSet<QString> vistas;
    for (const menu::Comando& c : menu::Catalogo()) {
        // Different entries, such as a menu item and a toolbar button, may open the same window.
        // It is kept at its first entry, so each window is tested once and with that entry's
        // right.
        if (c.tipo != menu::Tipo::MDI || !menu::DireitoParaAbrir(c) || vistas.contains(c.abre)) continue;
        vistas.insert(c.abre);
        // The pointers lead into the catalogue itself, so the list returned is good just as long
        // as the catalogue is not rebuilt or moved.
        r.push_back(&c);
    }
    return r;
}

// A window left open by a user with its right, then another user without
// that right logs in: with nothing unsaved it goes; with an edit it stays,
// the edit kept, and every button, a key and closing it are refused. Nothing
// is written either way.
TYPED_TEST(DireitosAposTroca, AWindowTheNewUserCouldNotOpenGoesOrRefusesEveryAction)
{
    QStringList resultados;
    for (const menu::Comando* c : janelasQuePedemDireito()) {
        const QString caso = c->abre + QStringLiteral(" (") + direitos::Coluna(*c->direito) + u')';
        SCOPED_TRACE(caso.toStdString());
        // Created before the snapshots of both halves, so that his row does not count as a change.
        const QString semDireito = this->usuario({*c->direito});

        // Nothing unsaved.
        QPointer<QWidget> janela = this->abrir(c->nome);
        // A window that does not open even for the administrator cannot be tried. It is named in
        // the summary instead of failing.
        if (!janela) {
            resultados << caso + QStringLiteral(": não abre");
            continue;
        }
        // Taken with the window already open, so whatever its opening may store is not blamed on
        // the switch.
        RetratoDoBanco antes = this->retrato();
        this->respostas->textos.clear();
        this->logar(semDireito);
        const bool ficou = this->aberta(janela);
        EXPECT_FALSE(ficou) << "sem nada por gravar, a janela fecha";
        EXPECT_EQ(tabelasMudadas(antes, this->retrato()), QStringList());
        resultados << caso + (ficou ? QStringLiteral(": sem edição, continua aberta") : QStringLiteral(": sem edição, fechada"));
        // The second half needs the administrator again to open the window, and a clean desk in
        // case the first one stayed.
        this->logar(TestFixture::kAdministrador);
        this->fecharTudo();

        // An edit left in it.
        janela = this->abrir(c->nome);
        ASSERT_TRUE(janela);
        // The first rows the window edits (a form's, else a grid's) put in
        // edit, as typing would.
        db::Dataset* editado = nullptr;
        // The order sets the preference: the sources, then the controls, then the grids. The same
        // dataset may appear more than once and a source may have none; the loop below skips null
        // entries and takes the first that works.
        QList<db::Dataset*> editaveis;
        for (ui::FonteDados* f : janela->findChildren<ui::FonteDados*>()) editaveis << f->DataSet();
        for (QWidget* w : janela->findChildren<QWidget*>())
            if (auto* k = dynamic_cast<ui::ControleDados*>(w); k && k->Fonte()) editaveis << k->Fonte()->DataSet();
        for (QAbstractItemView* v : janela->findChildren<QAbstractItemView*>())
            if (auto* m = qobject_cast<ui::ModeloEdicao*>(v->model())) editaveis << &m->dataset();
        for (db::Dataset* ds : editaveis) {
            if (!ds || !ds->Active() || ds->state() != db::State::Browse) continue;
            try {
                // An empty dataset has no row to edit, so a new one is begun.
                if (ds->IsEmpty()) ds->Insert();
                else ds->Edit();
            } catch (const db::Error&) {
                // A dataset that refuses editing by an exception does not rule the window out; the
                // next one is tried.
                continue;
            }
            // Some may refuse without an exception and simply stay in Browse, so the state is
            // looked at again.
            if (ds->state() == db::State::Browse) continue;
            // The edit was started behind the controls' backs. Refreshing their sources makes them
            // show it, as if it had begun in the window.
            for (QWidget* w : janela->findChildren<QWidget*>())
                if (auto* k = dynamic_cast<ui::ControleDados*>(w); k && k->Fonte()) k->Fonte()->Atualizar();
            editado = ds;
            break;
        }
        if (!editado) {
            resultados << caso + QStringLiteral(": não edita linhas");
            this->fecharTudo();
            continue;
        }
        antes = this->retrato();
        this->respostas->textos.clear();
        this->logar(semDireito);
        // Fatal on purpose: editado belongs to the open window, and its state below may only be
        // read while the window exists.
        ASSERT_TRUE(this->aberta(janela)) << "uma edição não se perde";
        EXPECT_NE(editado->state(), db::State::Browse);
        int botoes = 0, recusados = 0;
        for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
            // The window is tested before the button: if a click had destroyed it, the buttons
            // still in the list would be dangling pointers.
            if (!janela || !b->isVisibleTo(janela) || !b->isEnabled()) continue;
            this->respostas->textos.clear();
            // A button covered by something else or scrolled away cannot be clicked by a clerk, so
            // it is left out of both counts.
            if (!this->clicarNaTela(b)) continue;   // out of sight
            ++botoes;
            // The whole list is compared, not just its first text. A button that asked something
            // before refusing, or refused twice, would fail.
            if (this->respostas->textos == QStringList{direitos::MensagemSemPermissao}) ++recusados;
            else ADD_FAILURE() << "botão " << b->objectName().toStdString() << " \"" << b->text().toStdString()
                               << "\": " << this->respostas->textos.join(u'|').toStdString();
            if (!janela) break;
        }
        ASSERT_TRUE(janela);
        this->respostas->textos.clear();
        // The keys go to the control that has the focus within the window, or to the window itself
        // when none has.
        QWidget* foco = janela->focusWidget() ? janela->focusWidget() : janela.data();
        janelateste::tecla(foco, Qt::Key_Delete, Qt::ControlModifier);
        janelateste::tecla(foco, Qt::Key_Return);
        // Two keys, two refusals: each gives exactly one message.
        EXPECT_EQ(this->respostas->textos, (QStringList{direitos::MensagemSemPermissao, direitos::MensagemSemPermissao}));
        this->respostas->textos.clear();
        // The parent is the MDI subwindow, and close() on it tells whether it really closed, just
        // as the clerk's click on its frame would.
        const bool fechou = janela->parentWidget()->close();
        EXPECT_FALSE(fechou);
        EXPECT_EQ(this->respostas->textos, QStringList{direitos::MensagemSemPermissao});
        const QStringList mudou = tabelasMudadas(antes, this->retrato());
        EXPECT_EQ(mudou, QStringList());
        resultados << caso + QStringLiteral(": com edição, %1 de %2 botões recusados, %3, gravou %4")
                                 .arg(recusados)
                                 .arg(botoes)
                                 .arg(fechou ? QStringLiteral("fechou") : QStringLiteral("não fechou"))
                                 .arg(mudou.isEmpty() ? QStringLiteral("nada") : mudou.join(u','));
        // The user with the right finds his edit as he left it.
        this->logar(TestFixture::kAdministrador);
        if (janela) {
            // Cancelled by the administrator, so that closing the window finds nothing unsaved
            // before the next window is tried.
            for (db::Dataset* ds : this->datasetsEmEdicao(janela)) ds->Cancel();
        }
        this->fecharTudo();
    }
    std::printf("[direitos] %s\n", resultados.join(QStringLiteral("\n[direitos] ")).toUtf8().constData());
}

// The case of the issue as the clerk met it: "Permissões do sistema" left
// open by the administrator, the clerk (every right but "Administrar") logs
// in through the right click, and tries to tick "Administrar" on his own row
// and save. Left with nothing typed, the window is gone and its command
// refuses him; left with the administrator's edit of the clerk's row, it
// stays with that edit, and every click, key and closing of the clerk is
// refused; nothing is stored until the administrator saves his own edit.
TYPED_TEST(DireitosAposTroca, TheClerkCannotTickHimselfAdministratorInTheUsersWindowLeftOpen)
{
    const QString balconista = this->usuario({Direito::Administrar});
    // Reads the clerk's row by SQL and not through the window's dataset, so it shows what is
    // stored and not what is merely typed.
    const auto coluna = [&](const char* c) {
        return this->valor(QStringLiteral("SELECT %1 FROM Splash WHERE Nome = ?").arg(QLatin1String(c)), {balconista}).toString();
    };
    // Null when the window active afterwards is not the users window. That is how the refusal of
    // the command is recognised further down.
    const auto abrirPermissoes = [&]() -> TFPermissoes* {
        QAction* a = menu::Acao(*this->principal, QStringLiteral("Permissoes1"));
        a->trigger();
        QApplication::processEvents();
        QMdiSubWindow* s = this->principal->mdiArea()->activeSubWindow();
        return s ? qobject_cast<TFPermissoes*>(s->widget()) : nullptr;
    };

    // Clicks as the mouse gives them; a box is ticked on its square.
    const auto clicar = [this](QWidget* b) { EXPECT_TRUE(this->clicarNaTela(b)); };
    // A check box answers to clicks on its square and label, and the centre of a wide one may lie
    // beyond both. Seven pixels from the left at half height, (7, 10) for a height of 20, falls on
    // the square.
    const auto marcar = [this](QCheckBox* b) { EXPECT_TRUE(this->clicarNaTela(b, QPoint(7, b->height() / 2))); };

    // Left open with nothing typed: gone at the switch, and refused to him.
    QPointer<TFPermissoes> janela = abrirPermissoes();
    ASSERT_TRUE(janela);
    RetratoDoBanco antes = this->retrato();
    this->logarPeloMenu(balconista);
    EXPECT_FALSE(this->aberta(janela));
    this->respostas->textos.clear();
    EXPECT_EQ(abrirPermissoes(), nullptr);
    EXPECT_EQ(this->respostas->textos, QStringList{direitos::MensagemSemPermissao});
    EXPECT_EQ(tabelasMudadas(antes, this->retrato()), QStringList());

    // Left with the administrator's edit of the clerk's row ("Caixa" untick).
    this->logarPeloMenu(TestFixture::kAdministrador);
    janela = abrirPermissoes();
    ASSERT_TRUE(janela);
    janela->ELocalizar()->setFocus();
    janelateste::digitar(janela->ELocalizar(), balconista);
    // The typing in the search box has to have moved to the clerk's row. Otherwise the edit would
    // change another user and the later checks would prove nothing.
    ASSERT_EQ(janela->TPermissoes().FieldByName(QStringLiteral("Nome")).AsString(), balconista);
    clicar(janela->Movimentacao()->BotaoDe(ui::DBNavigator::Alterar));
    ASSERT_EQ(janela->TPermissoes().state(), db::State::Edit) << this->respostas->textos.join(u'|').toStdString();
    // value(0) gives null for an empty list where an index would be out of range; the check below
    // then stops the test.
    ui::DBCheckBox* caixa = janela->Marcas(QStringLiteral("Caixa")).value(0);
    ui::DBCheckBox* administrar = janela->Marcas(QStringLiteral("Administrador")).value(0);
    ASSERT_TRUE(caixa && administrar);
    marcar(caixa);
    ASSERT_FALSE(caixa->isChecked());
    // Taken with the box unticked but not saved, so the database still holds "T" for Caixa. The
    // edit lives just in the window from here on.
    antes = this->retrato();
    this->logarPeloMenu(balconista);
    ASSERT_TRUE(this->aberta(janela)) << "the administrator's edit is not lost";
    janelateste::Foto(*this->principal, QStringLiteral("permissoes-balconista"));
    this->fotografar(this->principal.get(), QStringLiteral("TFPermissoes-balconista"));

    // Pairs a label for the trace with one thing the clerk tries. The lambdas may hold local
    // variables by reference because they run before the test function ends.
    struct Tentativa {
        const char* oque;
        std::function<void()> fazer;
    };
    const QList<Tentativa> tentativas = {
        {"marca \"Administrar\"", [&] { marcar(administrar); }},
        {"Gravar", [&] { clicar(janela->Movimentacao()->BotaoDe(ui::DBNavigator::Gravar)); }},
        {"espaço na marca", [&] { janelateste::tecla(administrar, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); }},
        {"Excluir", [&] { clicar(janela->Movimentacao()->BotaoDe(ui::DBNavigator::Excluir)); }},
        {"Localização", [&] { janelateste::digitar(janela->ELocalizar(), QStringLiteral("A")); }},
        {"fechar a janela", [&] { EXPECT_FALSE(janela->parentWidget()->close()); }},
        {"Sair", [&] { this->principal->Sair1Click(); }},
    };
    for (const Tentativa& t : tentativas) {
        SCOPED_TRACE(t.oque);
        this->respostas->textos.clear();
        t.fazer();
        QApplication::processEvents();
        // Has to come before the checks on administrar and caixa: both boxes belong to the window
        // and would dangle if it were gone.
        ASSERT_TRUE(janela);
        // Only the first text is compared, since typing or leaving the program may show more than
        // one. With no text at all value(0) gives an empty string and the check fails.
        EXPECT_EQ(this->respostas->textos.value(0), direitos::MensagemSemPermissao);
        EXPECT_FALSE(administrar->isChecked());
        EXPECT_FALSE(caixa->isChecked()) << "the administrator's edit stays";
        // Still in edit means that the row was neither saved nor cancelled by the attempt.
        EXPECT_EQ(janela->TPermissoes().state(), db::State::Edit);
    }
    EXPECT_EQ(coluna("Administrador"), u"F");
    EXPECT_EQ(coluna("Caixa"), u"T");
    EXPECT_EQ(tabelasMudadas(antes, this->retrato()), QStringList());

    // The administrator back: his edit is saved as he typed it.
    this->logarPeloMenu(TestFixture::kAdministrador);
    ASSERT_TRUE(janela);
    this->respostas->textos.clear();
    clicar(janela->Movimentacao()->BotaoDe(ui::DBNavigator::Gravar));
    EXPECT_TRUE(this->respostas->textos.isEmpty()) << this->respostas->textos.join(u'|').toStdString();
    EXPECT_EQ(janela->TPermissoes().state(), db::State::Browse);
    // Only the administrator's own change arrives: Caixa goes from "T" to "F", while Administrador
    // stays "F" despite the clerk's attempts to tick it.
    EXPECT_EQ(coluna("Caixa"), u"F");
    EXPECT_EQ(coluna("Administrador"), u"F");
}

// Each guarded action of the table, in its window left open by the
// administrator, tried by a user without one of its rights.
TYPED_TEST(DireitosAposTroca, RegistrationsWindow) { this->verificarAcoes(this->casosCadastros()); }

TYPED_TEST(DireitosAposTroca, UsersWindow) { this->verificarAcoes(this->casosPermissoes()); }
TYPED_TEST(DireitosAposTroca, FreightDocument) { this->verificarAcoes(this->casosConhecimento()); }
TYPED_TEST(DireitosAposTroca, PriceTable) { this->verificarAcoes(this->casosTabelaPrecos()); }
TYPED_TEST(DireitosAposTroca, CounterSale) { this->verificarAcoes(this->casosBalcao()); }
TYPED_TEST(DireitosAposTroca, CounterSaleWithClientPanel) { this->verificarAcoes(this->casosBalcao5()); }
TYPED_TEST(DireitosAposTroca, ReceivablesWindow) { this->verificarAcoes(this->casosCAR()); }
TYPED_TEST(DireitosAposTroca, ContractsWindow) { this->verificarAcoes(this->casosContratos()); }
TYPED_TEST(DireitosAposTroca, PayableForecasts) { this->verificarAcoes(this->casosPrevisoes()); }
TYPED_TEST(DireitosAposTroca, CashBook) { this->verificarAcoes(this->casosCaixa()); }
TYPED_TEST(DireitosAposTroca, WarehouseAndProduction) { this->verificarAcoes(this->casosAlmoxarifado()); }

// The guarded actions not tried here, each with why; every other action of
// the table has its case above (a row added to the table without a case, or
// a case left here once it has one, fails).
const std::map<AcaoGuardada, const char*> kSemCasoNestaVarredura = {
    {AcaoGuardada::AlterarPrecoConhecimento,
     "reached only by posting a document whose freight comes out below zero; the freight writer reads the right as it "
     "posts (sales/tests/FreightPostingTest takes the right away)"},
    {AcaoGuardada::AlterarImpresso,
     "the freight document window makes its box read-only at opening; the check as the document is written belongs "
     "with the freight document's writer, changed in another branch this round"},
    {AcaoGuardada::ExcederEstoqueProducao,
     "its refusal writes the quantity 0 on the production line (the rule's own outcome); the rule reads the right as "
     "each line is typed (stock/tests/UTransformacaoTest takes the right away with the window open)"},
};

TYPED_TEST(DireitosAposTroca, EveryGuardedActionHasItsCase)
{
    // Building the lists runs no preparation and opens no window; the lambdas are just stored. The
    // test is therefore a quick comparison of two tables.
    std::set<int> comCaso;
    for (const auto& casos : {this->casosPermissoes(), this->casosCadastros(), this->casosTabelaPrecos(),
                              this->casosConhecimento(), this->casosBalcao(), this->casosBalcao5(), this->casosCAR(),
                              this->casosContratos(), this->casosPrevisoes(), this->casosCaixa(), this->casosAlmoxarifado()})
        for (const auto& c : casos) comCaso.insert(int(c.acao));
    for (const acoes::Linha& l : acoes::Tabela()) {
        SCOPED_TRACE(l.legenda.toStdString());
        const bool dispensada = kSemCasoNestaVarredura.count(l.acao) > 0;
        // Exactly one of the two must hold. A case without an excuse passes, and so does an excuse
        // without a case; both together or neither of them fails.
        EXPECT_NE(comCaso.count(int(l.acao)) > 0, dispensada);
    }
}

}  // namespace
