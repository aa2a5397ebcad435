#pragma once
// The shared data module: the datasets of the registers that every window
// binds to, locates in and reads lookups from, with the rules that run
// whichever window inserts, edits, posts or deletes a register row: next
// codes, defaults, change stamps, required fields, tax-number masks and the
// deletion checks.
//
// Created once at start-up (CriarDataModule1), after the login windows; it
// lives until the program ends.
#include "core/BancoDados.h"
#include "core/ComandoSQL.h"
#include "core/Direitos.h"
#include "core/TabelaConferida.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <memory>

namespace db { class Transaction; }

// A register table of the module. Rows whose code the module gives take it
// inside the transaction that writes them, so two workstations never write
// the same code: when the key is taken all the same (another workstation
// wrote between), the code is taken again and the row written again, a few
// times at most. A deletion check started by BeforeDelete runs in the same
// transaction as the delete itself.
class TabelaDM : public core::TabelaConferida {
public:
    TabelaDM(db::Database& banco, const QString& tabela);
    ~TabelaDM() override;

    // Field that takes the automatic code and the rule that computes it
    // (reads the table; throws db::Error). Empty: the code is typed.
    QString CampoCodigo;
    std::function<QString()> RegraCodigo;
    // The code the insert began with (written by OnNewRecord).
    QString CodigoDaInclusao;

    // For BeforeDelete handlers: opens the transaction that the check and
    // the delete share; DesfazerExclusao ends it when the delete is refused.
    void IniciarExclusao();
    void DesfazerExclusao();

    // A lookup that reads the keys of a whole window of rows at once: for
    // each window read, `ler` gets the values of `campo` that it was not
    // given since the table was opened (the table keeps the values it looked
    // up until then), before the rows' lookup fields are filled.
    void DefinirLeituraPorJanela(const QString& campo, std::function<void(const QStringList& chaves)> ler);

protected:
    std::vector<db::Row> fetch(Dir d, const db::Row* anchor, int n) override;
    void sourceOpened() override;
    void insertRow(db::Row& r) override;
    void deleteRow(const db::Row& r) override;

private:
    std::unique_ptr<db::Transaction> m_exclusao;
    QString m_campoJanela;
    std::function<void(const QStringList&)> m_lerJanela;
    QSet<QString> m_chavesLidas;
};

// An aggregate per key (open receivables of a client, stock of a product):
// SQL with one parameter named after the key column. As the source of a
// lookup field it runs for the key of each row shown, on the table's index,
// instead of grouping the whole table when it opens.
class ConsultaPorChave : public db::Query {
public:
    ConsultaPorChave(db::Database& banco, const QString& sql, const QString& chave);
    const QString& Chave() const { return m_chave; }

    // Reads the aggregates of many keys by one statement: `ler` gives, per
    // key found, the values of the query's columns in order. LerVarias reads
    // the keys of a screen so; find() then hands out each key's row (or its
    // absence) once, and reads a key it was not given alone.
    using LeituraVarias = std::function<QHash<QString, QVariantList>(const QStringList& chaves)>;
    void DefinirLeituraVarias(LeituraVarias ler) { m_lerVarias = std::move(ler); }
    void LerVarias(const QStringList& chaves);

protected:
    std::optional<db::Row> find(const QList<db::Condition>& extra) override;

private:
    db::Database& m_banco;
    QString m_chave;
    QString m_texto;   // the SQL with the key as a positional parameter
    LeituraVarias m_lerVarias;
    QHash<QString, std::optional<QVariantList>> m_lidas;
};

class TDataModule1 {
public:
    // `ravavozov` and `cadastros` are the two named databases ("Ravavozov"
    // and "DBCadastros"); `tipo` the configured back-end.
    TDataModule1(db::Database& ravavozov, db::Database& cadastros, bd::TipoBanco tipo);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // Creation step: register options from the ini file, settlement of sold
    // titles already due, back-end table names, QCAR, mask switches. Errors
    // reach the user through the default error dialog and skip the later
    // steps, as the platform's creation does.
    void DataModule1Create();

    db::Database& Ravavozov;
    db::Database& DBCadastros;
    const bd::TipoBanco Tipo;

    ConsultaPorChave QCAR;
    TabelaDM TClientes2, TFornecedores, TFornecedores2, TTabelaPrecos, TProdutos, TFaturadores, TVendedores,
        TGrupos, TOperacoes, TDespesas, TProdutos2, TCaixa;
    ConsultaPorChave QCAR2;
    TabelaDM TOperacoes2, TServicos;
    ConsultaPorChave QMaxCompra;
    TabelaDM TGruposDespesas, TSuperGruposDespesas, TGruposClientes, TSuperGruposProdutos, TGruposDespesas2,
        TSuperGruposDespesas2, TSuperGruposProdutos2;
    db::Query QMudaProduto;
    TabelaDM TProdutoFornecedor, TGrupos2, TClientes, TProdutoCliente, TCCorrente, TPrevisaoVendas, TServicosI,
        TTransportadores, TContatosClientes, TContatosFornecedores;
    db::Query QAuxiliar;
    TabelaDM TEmpresa, TGrupoVendedor, TAreasCliente, TGruposFornecedores, TComissaoVendedores;
    db::Query QPlanoContasProdutos, QPlanoContasClientes, QPlanoContasFornecedores;
    TabelaDM TVendedores2;
    ConsultaPorChave QEstoque;
    TabelaDM TMetasVendedores, TMunicipiosIBGE;
    ConsultaPorChave QUltimaVendaCliente;
    TabelaDM TMunicipiosIBGEFornecedores, TMunicipiosIBGEEmpresa, TPlacas;

    // Edit masks of the tax-number and date fields that the windows bind.
    QString MascaraCGCClientes, MascaraCGCFornecedores, MascaraCPFVendedores, MascaraAniversarioClientes;

    // Register options read by the creation step ([Quorel]).
    QString ProdutoAutomatico = QStringLiteral("Não");
    int ProdutosDigito = 4;
    QString CNPJObrigatorio = QStringLiteral("Sim");
    // The registrations window's option DataCadastroClienteAutomatico while
    // that window is open (false otherwise: new clients get no date).
    bool DataCadastroClienteAutomatico = false;

    // Bulk edits: code that edits register rows itself sets it before each
    // edit and post, so that the register rules skip their checks; the
    // client, product and account rules clear it after the post or cancel.
    bool AlteracaoInterna = false;
    // Profile switch 14 (read by the creation step): the clients' tax
    // numbers keep their mask whatever the person type.
    bool SemMascaraCNPJ = false;
    // The product's code when its current edit began.
    QString ProdutoAnterior;

    // The rights that let a user change the rows of a dataset (empty: none
    // needed). Windows make bound controls read-only without them; the
    // module checks them again before every post.
    QList<Direito> DireitosDe(const db::Dataset& ds) const;
    bool PodeAlterar(const db::Dataset& ds) const;

    // Every dataset of the module by its component name ("TClientes").
    db::Dataset* Dataset(const QString& nome) const;

private:
    void montar();
    void regrasCodigos();
    void regrasClientes();
    void regrasFornecedores();
    void regrasCidades();
    void regrasProdutos();
    void regrasOutros();
    void regrasExclusao();
    void regrasDireitos();
    QString maiorCodigo(const QString& tabela, const QString& campo, const QList<core::Condicao>& condicoes = {});
    void confirmarExclusao(TabelaDM& t, const std::function<QString()>& verificar = {});

    QHash<const db::Dataset*, QList<AcaoGuardada>> m_direitos;
    // A client's credit limit as its edit read it (null for a new client).
    QVariant m_limiteLido;
    QHash<QString, db::Dataset*> m_porNome;
};

// The instance (null until CriarDataModule1).
extern TDataModule1* DataModule1;

// Start-up step 7: creates the module over the main window's named
// databases and runs its creation step. Call once, after the login windows
// exist; DestruirDataModule1 at the end of the run. Null (after the default
// error dialog) when the register tables cannot be opened.
TDataModule1* CriarDataModule1();
void DestruirDataModule1();
// Bulk code: sets or clears the module's AlteracaoInterna (nothing without
// a module, whose rules are then not there to skip).
void MarcarAlteracaoInterna(bool ligada);

