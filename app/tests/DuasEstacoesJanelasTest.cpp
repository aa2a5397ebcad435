// Two workstations at the row level, over every window of the main menu's
// catalogue (and the windows the subsystems open from their own buttons)
// that edits or deletes rows through a table: workstation A begins (the
// edit reads the row, or the window shows it for a delete), workstation B,
// on a connection of its own, changes or removes the row and commits, then
// A posts or deletes. A is refused with the message and nothing changes:
// titles, cash, stock, sales, counters and company counters are as before
// A's attempt. The tables each window edits are found in the window itself
// (its data-aware boxes, navigators and editable grids), so a window that
// comes to edit another table joins the list below or this test fails.
//
// The same catalogue gives the grids whose rows belong to a parent row (a
// document's lines, a client's contacts): B cancels, confirms or deletes
// the parent and commits; A inserts a line, posts an edit of one, or
// deletes one. Each is refused with the message and changes nothing. A
// detail grid that comes to the catalogue joins the second list or the
// test fails, and so does one that does not name its parent.
#include "AplicacaoTeste.h"
#include "core/Comandos.h"
#include "platform/db/Expect.h"
#include "platform/db/Parent.h"
#include "platform/db/Table.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <map>
#include <set>

namespace {

// The tables a window edits: those its editable data-aware controls are on.
std::map<QString, db::Table*> tabelasEditadas(QWidget* janela)
{
    std::map<QString, db::Table*> r;
    auto anotar = [&](db::Dataset* ds) {
        if (auto* t = dynamic_cast<db::Table*>(ds)) r.emplace(t->TableName(), t);
    };
    QList<QWidget*> ws = janela->findChildren<QWidget*>();
    ws.prepend(janela);
    for (QWidget* w : ws) {
        if (auto* c = dynamic_cast<ui::ControleDados*>(w)) {
            if (!c->Fonte() || !c->Fonte()->DataSet()) continue;
            bool edita = !c->SomenteLeitura;
            if (auto* g = dynamic_cast<ui::DBGrid*>(w)) edita = g->Editavel();
            if (auto* n = dynamic_cast<ui::DBNavigator*>(w))
                edita = n->BotaoDe(ui::DBNavigator::Incluir) || n->BotaoDe(ui::DBNavigator::Excluir)
                    || n->BotaoDe(ui::DBNavigator::Alterar) || n->BotaoDe(ui::DBNavigator::Gravar);
            if (db::Field* f = c->Campo(); f && (f->ReadOnly || f->FieldKind() != db::Field::Kind::Data)) edita = false;
            if (edita) anotar(c->Fonte()->DataSet());
        }
        if (auto* v = qobject_cast<QTableView*>(w))
            if (auto* m = qobject_cast<ui::ModeloEdicao*>(v->model())) {
                bool edita = false;
                for (const ui::ColunaEdicao& c : m->colunas()) edita = edita || !c.somenteLeitura;
                if (edita) anotar(&m->dataset());
            }
    }
    return r;
}

class RespostasSim : public ui::Responder {
public:
    RespostasSim() { m_anterior = ui::InstalarResponder(this); }
    ~RespostasSim() override { ui::InstalarResponder(m_anterior); }
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        textos << p.texto;
        ui::Resposta r;
        r.botao = p.botoes.contains(ui::Botao::Sim) ? ui::Botao::Sim
            : p.botoes.contains(ui::Botao::OK)      ? ui::Botao::OK
            : p.botoes.isEmpty()                    ? ui::Botao::OK
                                                    : p.botoes.first();
        return r;
    }
    QStringList textos;

private:
    ui::Responder* m_anterior = nullptr;
};

template <class B>
class DuasEstacoesJanelas : public aplicacaoteste::Aplicacao<B> {
protected:
    using aplicacaoteste::Aplicacao<B>::principal;

    // Opens each window as the program does; `aoAbrir` gets it while open.
    // With `dialogosDoMenu` a dialog a menu command runs (the manifest
    // window) is looked at by `dialogoAberto` before it is closed.
    void percorrer(const std::function<void(const QString&, QWidget*)>& aoAbrir, bool dialogosDoMenu = false)
    {
        QSet<QString> feitos;
        auto abrir = [&](const QString& nome, const std::function<QWidget*()>& criar, bool dialogo = false) {
            // Dialogs a window opens by itself are closed at once; the
            // command's own dialog first looked at, when asked.
            bool visto = !dialogo || !dialogosDoMenu;
            QTimer vigia;
            vigia.setInterval(20);
            QObject::connect(&vigia, &QTimer::timeout, [&] {
                if (QWidget* m = QApplication::activeModalWidget())
                    if (auto* d = qobject_cast<QDialog*>(m)) {
                        if (janelasModais.contains(d)) return;
                        if (!visto && dialogoAberto) {
                            visto = true;
                            janelasModais.insert(d);
                            dialogoAberto(nome, d);
                            janelasModais.remove(d);
                        }
                        d->reject();
                    }
            });
            vigia.start();
            QWidget* w = criar();
            vigia.stop();
            if (w) aoAbrir(nome, w);
            for (QMdiSubWindow* s : principal->mdiArea()->subWindowList()) {
                const QPointer<QMdiSubWindow> p(s);
                s->close();
                QApplication::processEvents();
                if (p) delete p.data();
            }
            QApplication::processEvents();
        };
        for (const menu::Comando& c : menu::Catalogo()) {
            if (c.tipo == menu::Tipo::Nada || !comandos::Registrado(c.abre) || feitos.contains(c.abre)) continue;
            feitos.insert(c.abre);
            abrir(c.abre, [&]() -> QWidget* { return menu::Executar(*principal, c); }, c.tipo == menu::Tipo::Dialogo);
        }
        for (const QString& nome : comandos::JanelasRegistradas()) {
            if (feitos.contains(nome)) continue;
            feitos.insert(nome);
            abrir(nome, [&]() -> QWidget* {
                QWidget* w = comandos::CriarJanela(nome);
                if (!w) return nullptr;
                if (auto* d = qobject_cast<QDialog*>(w)) {
                    // A dialog is looked at while it runs, then closed.
                    janelasModais.insert(d);
                    QPointer<QDialog> viva(d);
                    QTimer::singleShot(0, d, [&, d] {
                        dialogoAberto(nome, d);
                        d->reject();
                    });
                    d->exec();
                    janelasModais.remove(d);
                    delete viva.data();
                    return nullptr;
                }
                w->setAttribute(Qt::WA_DeleteOnClose);
                principal->mdiArea()->addSubWindow(w)->show();
                return w;
            });
        }
    }
    std::function<void(const QString&, QWidget*)> dialogoAberto;
    QSet<QDialog*> janelasModais;
};

using Bancos = ::testing::Types<bancoteste::SQLite, bancoteste::Firebird>;
TYPED_TEST_SUITE(DuasEstacoesJanelas, Bancos);

// A value of a column's type for a row made for the test; `n` tells rows apart.
QVariant valorDe(const db::ColumnDef& c, int n)
{
    switch (c.type) {
    case db::FieldType::Integer: return qlonglong(900000 + n);
    case db::FieldType::Money: return qlonglong(Currency::fromInt(10 + n).raw());
    case db::FieldType::Float: return 1.5 + n;
    case db::FieldType::Date: return QDate::currentDate();
    case db::FieldType::DateTime: return QDate::currentDate().startOfDay();
    case db::FieldType::Boolean: return QStringLiteral("F");
    case db::FieldType::Blob: return QVariant();
    default: break;
    }
    const QString t = QStringLiteral("Z%1").arg(n, 4, 10, QLatin1Char('0'));
    return c.size > 0 ? t.right(std::min(int(t.size()), c.size)) : t;
}

// What the test writes into a row of `t`: a value for every column, the
// values the dataset's filter asks for, the master's link values; the
// auto-increment key left to the database. Returns the key.
QVariantMap linhaPara(db::Table& t, int n, const QVariantMap& mestre)
{
    const db::TableDef* def = db::Schema::find(t.TableName());
    QVariantMap v;
    for (const db::ColumnDef& c : def->columns())
        if (!c.autoIncrement) v.insert(c.name, valorDe(c, n));
    for (const db::Condition& c : t.filter()) {
        const db::ColumnDef* col = def->column(c.column);
        if (!col) continue;
        switch (c.op) {
        case db::Op::Eq: case db::Op::Ge: case db::Op::Le: v.insert(col->name, c.value); break;
        case db::Op::IsNull: v.insert(col->name, QVariant()); break;
        case db::Op::In: v.insert(col->name, c.value.toList().value(0)); break;
        case db::Op::StartsWith: v.insert(col->name, c.value.toString() + u'1'); break;
        case db::Op::Ne:
            if (v.value(col->name) == c.value) v.insert(col->name, valorDe(*col, n + 1));
            break;
        default: break;
        }
    }
    for (auto it = mestre.cbegin(); it != mestre.cend(); ++it)
        if (const db::ColumnDef* col = def->column(it.key())) v.insert(col->name, it.value());
    return v;
}

// Each window and the table it edits: what A types (`coluna`, also the one B
// rewrites unless `colunaOutra`), and whether the window deletes its rows.
struct CasoJanela {
    const char* janela;
    const char* tabela;
    const char* coluna = nullptr;   // none: the first text column free to type into
    const char* colunaOutra = nullptr;
    bool exclui = true;
    // Values the window's rules ask of the rows made ("Tabela.Coluna=valor;...",
    // "NULL" for none): an open document, a registered item.
    const char* valores = nullptr;
    // What A types into `coluna` when it is a text (none: "A").
    const char* digitado = nullptr;
};

// The values `caso` sets on rows of `tabela`.
QVariantMap valoresDoCaso(const CasoJanela* caso, const QString& tabela)
{
    QVariantMap r;
    if (!caso || !caso->valores) return r;
    for (const QString& par : QString::fromUtf8(caso->valores).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype ponto = par.indexOf(u'.'), igual = par.indexOf(u'=');
        if (par.left(ponto) != tabela) continue;
        const QString valor = par.mid(igual + 1);
        r.insert(par.mid(ponto + 1, igual - ponto - 1), valor == u"NULL" ? QVariant() : QVariant(valor));
    }
    return r;
}

// A column of `t` the test may type into (text first, else a number): not the key, not a column
// the filter or the master link fixes, not read-only.
QString colunaLivre(db::Table& t)
{
    const db::TableDef* def = db::Schema::find(t.TableName());
    QStringList fixas = def->primaryKeyColumns();
    for (const db::Condition& c : t.filter()) fixas << c.column;
    for (const auto& l : t.MasterLinks()) fixas << l.second;
    for (const db::FieldType tipo : {db::FieldType::Text, db::FieldType::Float, db::FieldType::Money, db::FieldType::Integer})
        for (const db::ColumnDef& c : def->columns()) {
            if (c.type != tipo || c.autoIncrement || fixas.contains(c.name, Qt::CaseInsensitive)) continue;
            db::Field* f = t.FindField(c.name);
            if (f && !f->ReadOnly && f->FieldKind() == db::Field::Kind::Data) return c.name;
        }
    return {};
}

template <class B>
class DuasEstacoesJanelasCasos : public DuasEstacoesJanelas<B> {
protected:
    // Titles, cash, stock, sales, counters, company counters, and the table acted on.
    QStringList retrato(db::Database& d, const QString& tabela)
    {
        QStringList r;
        QStringList tabelas = {QStringLiteral("CAReceber"), QStringLiteral("Caixa"),     QStringLiteral("Estoque"),
                               QStringLiteral("Vendas"),    QStringLiteral("Numeracao"), QStringLiteral("Cad_Empresa"),
                               QStringLiteral("Contratos"), QStringLiteral("Orcamento"), QStringLiteral("LogSeguranca"),
                               QStringLiteral("EstoqueAlmoxarifado"), QStringLiteral("NFVenda")};
        if (!tabelas.contains(tabela)) tabelas << tabela;
        for (const QString& t : tabelas) {
            if (!db::Schema::find(t)) continue;
            QStringList linhas;
            db::sql::Statement q = db::sql::exec(d, QStringLiteral("SELECT * FROM ") + t);
            // The column count once: on Firebird each record() asks the server.
            const int colunas = q->record().count();
            while (q->next()) {
                QStringList l;
                for (int i = 0; i < colunas; ++i) l << q->value(i).toString();
                linhas << t + u':' + l.join(u'|');
            }
            linhas.sort();
            r << linhas;
        }
        return r;
    }

    // Writes a row that `t` shows and puts `t` on it (its master on the
    // master's row first); false when `t` does not show it.
    bool semear(db::Table& t, int n, const CasoJanela* caso)
    {
        QVariantMap mestre;
        if (db::Dataset* m = t.MasterSource()) {
            auto* mt = dynamic_cast<db::Table*>(m);
            if (mt && !mt->Active()) mt->Open();
            if (!mt || !semear(*mt, n + 50, caso)) return false;
            for (const auto& [campoMestre, campoDetalhe] : t.MasterLinks())
                mestre.insert(campoDetalhe, mt->FieldByName(campoMestre).Value());
        }
        const db::TableDef* def = db::Schema::find(t.TableName());
        QVariantMap v = linhaPara(t, n, mestre);
        const QVariantMap doCaso = valoresDoCaso(caso, t.TableName());
        for (auto it = doCaso.cbegin(); it != doCaso.cend(); ++it) v.insert(it.key(), it.value());
        bancoteste::Inserir(t.database(), t.TableName(), v);
        QStringList chaves;
        QVariantList valores;
        for (const QString& k : def->primaryKeyColumns()) {
            chaves << k;
            const db::ColumnDef* c = def->column(k);
            if (c && c->autoIncrement) {
                db::sql::Statement q =
                    db::sql::exec(t.database(), QStringLiteral("SELECT MAX(%1) FROM %2").arg(c->name, t.TableName()));
                valores << (q->next() ? q->value(0).toLongLong() : 0);
            } else {
                valores << v.value(c ? c->name : k);
            }
        }
        if (!t.Active()) t.Open();   // a page of the window not shown yet
        if (t.state() != db::State::Browse) t.Cancel();
        t.Refresh();
        const bool achou = t.Locate(chaves.join(u';'), valores.size() == 1 ? valores.first() : QVariant(valores));
        m_chave[&t] = {chaves, valores};
        if (!achou)
            std::printf("semear %s: %s = %s não achado; %d linhas, filtro %d, mestre %s\n", qPrintable(t.TableName()),
                        qPrintable(chaves.join(u';')), qPrintable(valores.value(0).toString()), t.RecordCount(),
                        int(t.filter().size()), t.MasterSource() ? "sim" : "não");
        return achou;
    }

    // The other workstation's change of the row `t` stands on, committed:
    // a text column (not the key, not a link or filter column) rewritten.
    QString mudarNaOutra(db::Table& t, db::Database& outra, const QString& coluna)
    {
        const auto& [chaves, valores] = m_chave[&t];
        QStringList onde;
        for (const QString& k : chaves) onde << k + QStringLiteral(" = ?");
        const db::ColumnDef* c = db::Schema::find(t.TableName())->column(coluna);
        const QVariant novo = c->type == db::FieldType::Text ? QVariant(QStringLiteral("B"))
                                                               : db::sql::toDb(outra.backend(), c->type, QVariant(8));
        db::sql::exec(outra, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(t.TableName(), coluna, onde.join(QStringLiteral(" AND "))),
                      QVariantList{novo} + valores);
        return coluna;
    }

    std::map<db::Table*, std::pair<QStringList, QVariantList>> m_chave;

public:
    // B's change of the parent of the row `t` stands on, committed: the
    // parent's column `fechar` ("Coluna=valor", "hoje" for today) set, or
    // the parent deleted when `fechar` is empty.
    void fecharPaiNaOutra(db::Table& t, db::Database& outra, const QString& fechar)
    {
        const db::Parent* pai = t.ParentRow();
        const db::TableDef* def = db::Schema::find(pai->table());
        QStringList onde;
        QVariantList chave;
        for (const auto& [colunaPai, colunaLinha] : pai->links()) {
            onde << colunaPai + QStringLiteral(" = ?");
            chave << db::sql::toDb(outra.backend(), def->column(colunaPai)->type, t.FieldByName(colunaLinha).Value());
        }
        if (fechar.isEmpty()) {
            db::sql::exec(outra, QStringLiteral("DELETE FROM %1 WHERE %2").arg(pai->table(), onde.join(QStringLiteral(" AND "))),
                          chave);
            return;
        }
        const QString coluna = fechar.section(u'=', 0, 0), texto = fechar.section(u'=', 1);
        const db::ColumnDef* c = def->column(coluna);
        const QVariant valor = db::sql::toDb(outra.backend(), c->type,
                                             texto == u"hoje" ? QVariant(QDate::currentDate()) : QVariant(texto));
        db::sql::Statement q = db::sql::exec(
            outra, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(pai->table(), coluna, onde.join(QStringLiteral(" AND "))),
            QVariantList{valor} + chave);
        ASSERT_EQ(q->numRowsAffected(), 1) << "o registro principal não foi achado";
    }

    // For each way B closes the parent (the case's, then deleting it): A
    // inserts a line, posts an edit of one, deletes one.
    void umCasoDeLinha(const CasoJanela& caso, const QString& fechar, bool excluiDoFechado, db::Table& t,
                       RespostasSim& respostas, int& n)
    {
        const QString tabela = t.TableName();
        std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(t.database());
        ASSERT_TRUE(outra);
        struct Fechar {
            db::Database& b;
            ~Fechar()
            {
                db::sql::dropCache(b.connectionName());
                b.close();
            }
        } fecharConexao{*outra};
        const QString coluna = caso.coluna ? QString::fromLatin1(caso.coluna) : colunaLivre(t);
        ASSERT_FALSE(coluna.isEmpty());
        const auto digitar = [&] {
            db::Field& campo = t.FieldByName(coluna);
            campo.SetValue(campo.DataType() == db::FieldType::Text
                               ? QVariant(caso.digitado ? QString::fromLatin1(caso.digitado) : QStringLiteral("A"))
                               : QVariant(7));
        };
        // Each way B closes or changes the parent ("A=x|B=y"), then deleting it.
        QStringList mudancas = fechar.split(u'|', Qt::SkipEmptyParts);
        mudancas << QString();   // deleted
        for (const QString& mudanca : mudancas)
            for (const char* acao : {"inclui", "altera", "exclui"}) {
                const bool exclui = QLatin1String(acao) == QLatin1String("exclui");
                if (exclui && (!caso.exclui || (excluiDoFechado && !mudanca.isEmpty()))) continue;
                SCOPED_TRACE(std::string(mudanca.isEmpty() ? "B excluiu o registro principal" : "B fez " + mudanca.toStdString())
                             + ", A " + acao);
                ASSERT_TRUE(semear(t, ++n, &caso)) << "a linha semeada não aparece na janela";
                if (QLatin1String(acao) == QLatin1String("inclui")) {
                    t.Insert();
                    ASSERT_EQ(t.state(), db::State::Insert);
                    const QVariantMap v = valoresDoCaso(&caso, tabela);
                    for (auto it = v.cbegin(); it != v.cend(); ++it)
                        if (!it.value().isNull()) t.FieldByName(it.key()).SetAsString(it.value().toString());
                    digitar();
                } else if (!exclui) {
                    t.Edit();
                    ASSERT_EQ(t.state(), db::State::Edit);
                    digitar();
                }
                fecharPaiNaOutra(t, *outra, mudanca);
                const QStringList antes = retrato(t.database(), tabela);
                respostas.textos.clear();
                ui::ExecutarAcao([&] {
                    if (exclui)
                        t.Delete();
                    else
                        t.Post();
                });
                EXPECT_TRUE(respostas.textos.contains(db::staleMessage())) << respostas.textos.join(u" / ").toStdString();
                EXPECT_EQ(retrato(t.database(), tabela), antes);
                EXPECT_NE(t.state(), db::State::Insert);
                EXPECT_NE(t.state(), db::State::Edit);
            }
    }

    // A's post, then A's delete, each after B's change of the row.
    void umCaso(const CasoJanela& caso, db::Table& t, RespostasSim& respostas, int& n)
    {
        const QString tabela = t.TableName();
        std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(t.database());
        ASSERT_TRUE(outra);
        struct Fechar {
            db::Database& b;
            ~Fechar()
            {
                db::sql::dropCache(b.connectionName());
                b.close();
            }
        } fechar{*outra};
        const QString coluna = caso.coluna ? QString::fromLatin1(caso.coluna) : colunaLivre(t);
        ASSERT_FALSE(coluna.isEmpty());
        const QString colunaOutra = caso.colunaOutra ? QString::fromLatin1(caso.colunaOutra) : coluna;
        // The post: A's edit begun, B's change committed, A posts.
        ASSERT_TRUE(semear(t, ++n, &caso)) << "a linha semeada não aparece na janela";
        t.Edit();
        ASSERT_EQ(t.state(), db::State::Edit);
        db::Field& campo = t.FieldByName(coluna);
        campo.SetValue(campo.DataType() == db::FieldType::Text
                           ? QVariant(caso.digitado ? QString::fromLatin1(caso.digitado) : QStringLiteral("A"))
                           : QVariant(7));
        mudarNaOutra(t, *outra, colunaOutra);
        QStringList antes = retrato(t.database(), tabela);
        respostas.textos.clear();
        ui::ExecutarAcao([&] { t.Post(); });
        EXPECT_EQ(respostas.textos, QStringList{db::staleMessage()});
        EXPECT_EQ(retrato(t.database(), tabela), antes);
        EXPECT_EQ(t.state(), db::State::Browse);
        if (!caso.exclui) return;
        // The delete: the row shown, B's change committed, A deletes.
        ASSERT_TRUE(semear(t, ++n, &caso));
        mudarNaOutra(t, *outra, colunaOutra);
        antes = retrato(t.database(), tabela);
        respostas.textos.clear();
        ui::ExecutarAcao([&] { t.Delete(); });
        EXPECT_TRUE(respostas.textos.contains(db::staleMessage())) << respostas.textos.join(u" / ").toStdString();
        EXPECT_EQ(retrato(t.database(), tabela), antes);
    }
};
TYPED_TEST_SUITE(DuasEstacoesJanelasCasos, Bancos);

const CasoJanela kCasos[] = {
    {"PDV", "Cad_Clientes", nullptr, nullptr, false},
    {"TFAreasCliente", "AreasCliente"},
    {"TFBalancoInventario", "BalancoFisicoAlmoxarifado", nullptr, nullptr, true, "BalancoFisicoAlmoxarifado.Executado=F"},
    {"TFBalancoInventario", "BalancoProdutosAlmoxarifado", "ConcQuantidade", nullptr, true,
     "BalancoProdutosAlmoxarifado.Produto=P1;BalancoFisicoAlmoxarifado.Executado=F"},
    {"TFCFOP", "CFOP"},
    {"TFCadastroICMS", "Cad_ICMS"},
    {"TFCadastroIS", "Cad_IcmsSubst", "Agregacao", nullptr, true, "Cad_IcmsSubst.UF=SP"},
    {"TFCadastros", "Cad_Clientes"},
    {"TFCadastros", "Cad_Faturadores"},
    {"TFCadastros", "Cad_Fornecedores"},
    {"TFCadastros", "Cad_Produtos"},
    {"TFCadastros", "Cad_Vendedor"},
    {"TFCadastros", "Despesas"},
    {"TFCadastros", "Operacoes"},
    {"TFCadastros", "PrevisaoVendas", "PrevisaoVenda"},
    {"TFCadastros", "ProdutoCliente"},
    // A supplier's product is its key alone.
    {"TFCadastros", "ProdutoFornecedor", "Produto"},
    {"TFContatosClientes", "ContatosClientes"},
    {"TFContatosFornecedores", "ContatosFornecedores"},
    {"TFContratos", "Contratos"},
    {"TFEntradaAlmoxarifado", "EntradaAlmoxarifado", nullptr, nullptr, true, "EntradaAlmoxarifado.Cancelado=NULL"},
    {"TFEntradaAlmoxarifado", "EstoqueAlmoxarifado", nullptr, nullptr, true,
     "EntradaAlmoxarifado.Cancelado=NULL;EstoqueAlmoxarifado.Produto=P1"},
    {"TFEntradaAlmoxarifado", "Orcamento", nullptr, nullptr, true, "Orcamento.Pagamento=NULL;EntradaAlmoxarifado.Cancelado=NULL"},
    {"TFGrupoClientes", "Cad_GruposClientes"},
    {"TFGrupoFornecedor", "Cad_GruposFornecedores"},
    {"TFGrupos", "Cad_Grupos"},
    {"TFGruposDespesas", "Cad_GruposDespesas"},
    // The cash book cancels a row, it never deletes one.
    {"TFLan_Caixa", "Caixa", nullptr, nullptr, false, "Caixa.Operacao=01;Caixa.Conciliacao=NULL;Caixa.Origem=CAI"},
    {"TFNecessidadeProducao", "NecessidadeProducao"},
    {"TFOrvalisCadOrigemDestino", "Orvalis_OrigemDestino"},
    {"TFOrvalisTaxas", "Cad_Empresa", nullptr, nullptr, false},
    {"TFPedidoAlmoxarifado", "EstoquePedidoAlmoxarifado"},
    {"TFPedidoAlmoxarifado", "PedidoAlmoxarifado"},
    {"TFPedidoAlmoxarifado", "PrevisaoOrcamento"},
    {"TFPendeciasCaixa", "PendenciasCaixa"},
    {"TFPermissoes", "Splash"},
    {"TFPlacas", "Placas"},
    {"TFProdutosAlmoxarifado", "ProdutosAlmoxarifado"},
    {"TFSaidaAlmoxarifado", "EstoqueAlmoxarifado", nullptr, nullptr, true,
     "SaidaAlmoxarifado.Cancelado=NULL;EstoqueAlmoxarifado.Produto=P1"},
    {"TFSaidaAlmoxarifado", "SaidaAlmoxarifado", nullptr, nullptr, true, "SaidaAlmoxarifado.Cancelado=NULL"},
    {"TFSetores", "Cad_Setores"},
    {"TFSuperGruposDespesas", "Cad_SuperGruposDespesas"},
    {"TFSuperGruposProdutos", "Cad_SuperGruposProdutos"},
    // The price table changes prices; products are deleted in the registers.
    {"TFTabelaPrecos", "Cad_Produtos", nullptr, nullptr, false},
    {"TFTabelaPrecos", "TabelaPrecos"},
    {"TFTransformacao", "Producao"},
    {"TFTransformacao", "ProducaoFuncionarios"},
    {"TFTransformacao", "ProducaoMaquinas"},
    {"TFVendaAuto", "Cad_Clientes", nullptr, nullptr, false},
    {"TFVendaAuto4", "Cad_Clientes", nullptr, nullptr, false},
    {"TFVendaAuto5", "Cad_Clientes", nullptr, nullptr, false},
    {"TFVendas2", "CAReceber"},
    {"TFVendas2", "Estoque"},
    // A row is an NF-e: its key typed over another key.
    {"TFVendas2", "NFVenda", "NF", nullptr, true, "NFVenda.NF=35230112345678000199550010000012341000012345",
     "35230112345678000199550010000056781000056789"},
    {"TFVendas2", "Vendas", nullptr, nullptr, false},
};

TYPED_TEST(DuasEstacoesJanelasCasos, CadaJanelaQueEditaUmaTabelaRecusaAGravacaoEAExclusaoDeUmaLinhaMudadaNaOutraEstacao)
{
    RespostasSim respostas;
    // The registers the rows made refer to.
    bancoteste::Inserir(bd::Bancos().Database1, QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
    bancoteste::Inserir(bd::Bancos().Database1, QStringLiteral("ProdutosAlmoxarifado"),
                        {{"Produto", "P1"}, {"Descricao", "ITEM"}, {"Servico", "F"}});
    std::set<std::pair<QString, QString>> vistos;
    int n = 0;
    auto agir = [&](const QString& nome, QWidget* w) {
        for (const auto& [tabela, t] : tabelasEditadas(w)) {
            vistos.insert({nome, tabela});
            const CasoJanela* caso = nullptr;
            for (const CasoJanela& c : kCasos)
                if (nome == QLatin1String(c.janela) && tabela == QLatin1String(c.tabela)) caso = &c;
            if (!caso) {
                ADD_FAILURE() << "a janela " << nome.toStdString() << " edita " << tabela.toStdString()
                              << " e não está na lista de casos";
                continue;
            }
            SCOPED_TRACE(nome.toStdString() + " / " + tabela.toStdString());
            try {
                this->umCaso(*caso, *t, respostas, n);
            } catch (const db::Error& e) {
                ADD_FAILURE() << e.what();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    };
    this->dialogoAberto = agir;
    this->percorrer(agir);
    // Every case still names a window that edits its table.
    for (const CasoJanela& c : kCasos)
        EXPECT_TRUE(vistos.count({QLatin1String(c.janela), QLatin1String(c.tabela)}))
            << c.janela << " já não edita " << c.tabela;
}

// Each grid whose rows belong to a parent: how B closes or changes the
// parent (the parent's column and value, several joined by "|"; none: a
// register row, only deleted), and whether a line may still be deleted once
// it is closed.
struct CasoLinha {
    CasoJanela caso;
    const char* fechar;
    bool excluiDoFechado = false;
};

const CasoLinha kLinhas[] = {
    {{"TFBalancoInventario", "BalancoProdutosAlmoxarifado", "ConcQuantidade", nullptr, true,
      "BalancoProdutosAlmoxarifado.Produto=P1;BalancoFisicoAlmoxarifado.Executado=F"},
     "Executado=T", true},
    {{"TFCadastros", "PrevisaoVendas", "PrevisaoVenda"}, ""},
    {{"TFCadastros", "ProdutoCliente"}, ""},
    {{"TFCadastros", "ProdutoFornecedor", "Produto"}, ""},
    {{"TFContatosClientes", "ContatosClientes"}, ""},
    {{"TFContatosFornecedores", "ContatosFornecedores"}, ""},
    {{"TFEntradaAlmoxarifado", "EstoqueAlmoxarifado", nullptr, nullptr, true,
      "EntradaAlmoxarifado.Cancelado=NULL;EstoqueAlmoxarifado.Produto=P1"},
     "Cancelado=hoje"},
    {{"TFEntradaAlmoxarifado", "Orcamento", nullptr, nullptr, true, "Orcamento.Pagamento=NULL;EntradaAlmoxarifado.Cancelado=NULL"},
     "Cancelado=hoje"},
    {{"TFPedidoAlmoxarifado", "EstoquePedidoAlmoxarifado", nullptr, nullptr, true,
      "PedidoAlmoxarifado.Cancelado=NULL;EstoquePedidoAlmoxarifado.Produto=P1"},
     "Cancelado=hoje"},
    {{"TFPedidoAlmoxarifado", "PrevisaoOrcamento", nullptr, nullptr, true, "PedidoAlmoxarifado.Cancelado=NULL"}, "Cancelado=hoje"},
    {{"TFSaidaAlmoxarifado", "EstoqueAlmoxarifado", nullptr, nullptr, true,
      "SaidaAlmoxarifado.Cancelado=NULL;EstoqueAlmoxarifado.Produto=P1"},
     "Cancelado=hoje"},
    {{"TFTransformacao", "ProducaoFuncionarios", nullptr, nullptr, true, "Producao.Cancelamento=NULL"}, "Cancelamento=hoje"},
    {{"TFTransformacao", "ProducaoMaquinas", nullptr, nullptr, true, "Producao.Cancelamento=NULL"}, "Cancelamento=hoje"},
    // The manifest's route: B deletes, issues, closes or cancels the manifest.
    {{"TFMDFEletronico", "MDFePercurso", "UF", nullptr, true,
      "MDFeCabecalho.Protocolo=NULL;MDFeCabecalho.Encerrado=F;MDFeCabecalho.Cancelado=F;MDFePercurso.UF=SP", "PR"},
     "Protocolo=935230000012345|Encerrado=T|Cancelado=T"},
    // An instalment divides the document's total: B re-prices the document
    // (a freight component changed) as well as cancelling it.
    {{"TFVendas2", "CAReceber", "Cheque", nullptr, true, "Vendas.Cancelado=NULL;CAReceber.Cancelado=F"},
     "Cancelado=hoje|Outros=1700"},
    {{"TFVendas2", "Estoque", "Semana", nullptr, true, "Vendas.Cancelado=NULL;Estoque.Tipo=Saída2"}, "Cancelado=hoje"},
    {{"TFVendas2", "NFVenda", "NF", nullptr, true,
      "Vendas.Cancelado=NULL;NFVenda.NF=35230112345678000199550010000012341000012345",
      "35230112345678000199550010000056781000056789"},
     "Cancelado=hoje"},
};

// The same fixture under a suite of its own: each of the two sweeps is long
// on the server, and a suite is one test process, so they run side by side.
template <class B>
class DuasEstacoesGradesCasos : public DuasEstacoesJanelasCasos<B> {};
TYPED_TEST_SUITE(DuasEstacoesGradesCasos, Bancos);

TYPED_TEST(DuasEstacoesGradesCasos, CadaGradeDeLinhasRecusaALinhaDeUmRegistroPrincipalQueAOutraEstacaoFechouOuExcluiu)
{
    RespostasSim respostas;
    bancoteste::Inserir(bd::Bancos().Database1, QStringLiteral("ProdutosAlmoxarifado"),
                        {{"Produto", "P1"}, {"Descricao", "ITEM"}, {"Servico", "F"}});
    std::set<std::pair<QString, QString>> vistos;
    int n = 0;
    auto agir = [&](const QString& nome, QWidget* w) {
        for (const auto& [tabela, t] : tabelasEditadas(w)) {
            if (!t->MasterSource() && !t->ParentRow()) continue;
            vistos.insert({nome, tabela});
            const CasoLinha* caso = nullptr;
            for (const CasoLinha& c : kLinhas)
                if (nome == QLatin1String(c.caso.janela) && tabela == QLatin1String(c.caso.tabela)) caso = &c;
            if (!caso) {
                ADD_FAILURE() << "a janela " << nome.toStdString() << " edita linhas de " << tabela.toStdString()
                              << " e não está na lista de grades de linhas";
                continue;
            }
            if (!t->ParentRow()) {
                ADD_FAILURE() << "as linhas de " << tabela.toStdString() << " em " << nome.toStdString()
                              << " não conferem o seu registro principal";
                continue;
            }
            SCOPED_TRACE(nome.toStdString() + " / " + tabela.toStdString());
            try {
                this->umCasoDeLinha(caso->caso, QString::fromLatin1(caso->fechar), caso->excluiDoFechado, *t, respostas, n);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    };
    this->dialogoAberto = agir;
    this->percorrer(agir, true);
    for (const CasoLinha& c : kLinhas)
        EXPECT_TRUE(vistos.count({QLatin1String(c.caso.janela), QLatin1String(c.caso.tabela)}))
            << c.caso.janela << " já não edita linhas de " << c.caso.tabela;
}


}
