#include "bankcollection/ExecucaoRemessa.h"

#include "core/Configuracao.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "core/Titulos.h"
#include "platform/base/Cp1252.h"
#include "platform/base/GravacaoSegura.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/EstadosTitulo.h"
#include "receivables/TabelasReceber.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>

namespace remessa {

QString OrdemRemessaReceber(const QString& campoLocalizar)
{
    // NFS and Pedido are columns of the title's freight document.
    static const QHash<QString, QString> ordens = {
        {QStringLiteral("Vencimento"), QStringLiteral("c.Vencimento")},
        {QStringLiteral("Documento"), QStringLiteral("c.Documento")},
        {QStringLiteral("Chave"), QStringLiteral("c.Chave")},
        {QStringLiteral("Cliente"), QStringLiteral("c.Cliente")},
        {QStringLiteral("Cheque"), QStringLiteral("c.Cheque")},
        {QStringLiteral("NossoNumero"), QStringLiteral("c.NossoNumero")},
        {QStringLiteral("Valor"), QStringLiteral("c.Valor")},
        {QStringLiteral("NFS"), QStringLiteral("(SELECT MIN(v.NFS) FROM Vendas v WHERE v.Chave = c.Chave)")},
        {QStringLiteral("Pedido"), QStringLiteral("(SELECT MIN(v.Pedido) FROM Vendas v WHERE v.Chave = c.Chave)")},
    };
    return ordens.value(campoLocalizar, QStringLiteral("c.Vencimento")) + QStringLiteral(", c.Chave2");
}

QString OrdemRemessaContratos(const QString& campoLocalizar)
{
    // The orders of the contracts window's search button.
    static const QHash<QString, QString> ordens = {
        {QStringLiteral("Vencimento"), QStringLiteral("c.Vencimento")},
        {QStringLiteral("Documento"), QStringLiteral("c.Documento")},
        {QStringLiteral("NFSe"), QStringLiteral("c.NFSe")},
        {QStringLiteral("Valor"), QStringLiteral("c.Valor")},
    };
    return ordens.value(campoLocalizar, QStringLiteral("c.Vencimento")) + QStringLiteral(", c.Chave2");
}

bool RemessaContratosPorEmissao(const QString& cgcEmpresa)
{
    const QString configurado = SomenteNumeros(
        config::Instalacao().CNPJRemessaContratosPorEmissao);
    return !configurado.isEmpty() && configurado == SomenteNumeros(cgcEmpresa);
}

namespace {

struct FalhaRemessa {
    QString mensagem;
};

// The window's own conditions name columns of its table, plain or
// qualified by the table's name; here the table is "c".
void condicoesJanelaRemessa(core::ComandoSQL& cmd, const receivables::VisaoCobranca& visao, const QString& tabela)
{
    static const QRegularExpression colunaSimples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString prefixo = tabela + u'.';
    for (core::Condicao c : visao.condicoes) {
        QString coluna = c.coluna;
        if (coluna.startsWith(prefixo, Qt::CaseInsensitive)) coluna = coluna.mid(prefixo.size());
        if (!colunaSimples.match(coluna).hasMatch())
            throw FalhaRemessa{QStringLiteral("O filtro da lista usa a coluna \"%1\", que a remessa não conhece.").arg(c.coluna)};
        c.coluna = QStringLiteral("c.") + coluna;
        cmd.usar(c);
    }
}

// The selection: the open titles of the window's view that belong to the
// account, with a value, not sent or sent today, issued up to the cut-off.
QString condicaoSelecaoRemessa(db::Database& banco, const ParametrosRemessa& p, const receivables::VisaoCobranca& visao,
                               const QDate& hoje, QVariantList* valores)
{
    const receivables::CondicaoEstado aberto =
        receivables::Condicao(receivables::EstadoTitulo::Aberto, banco.backend(), hoje, QStringLiteral("c"));
    // Written "+c.Emissao", the issue date leads no plan on SQLite: with it
    // the planner would walk most of the titles through the index that
    // starts with the cancel flag and the issue date, instead of the
    // account's open titles.
    core::ComandoSQL cmd(QStringLiteral("WHERE ") + aberto.texto +
                         QStringLiteral(" AND c.Valor > 0 AND (c.Cobranca IS NULL OR c.Cobranca = ?) AND c.Portador = ? "
                                        "AND +c.Emissao <= ?"));
    condicoesJanelaRemessa(cmd, visao, QStringLiteral("CAReceber"));
    if (!visao.selecaoJanela.isEmpty()) {
        // The window's filters over joins of its own: the titles it lists.
        cmd.condicao(QStringLiteral("janela"), QStringLiteral("c.Chave2 IN (") + visao.selecaoJanela + u')');
        cmd.usar(QStringLiteral("janela"), visao.valoresSelecaoJanela);
    }
    cmd.ordem(QStringLiteral("remessa"), OrdemRemessaReceber(visao.campoLocalizar));
    cmd.ordenar(QStringLiteral("remessa"));
    *valores = aberto.valores;
    *valores += QVariantList{hoje, p.Operacao, p.DataLimite};
    *valores += cmd.valores();
    return cmd.texto().mid(6);
}

// The contract titles: open (whatever view the window shows: a settled
// title is never sent for collection), of the account, not sent or sent
// today, due up to the cut-off (or issued on it, in the installation that
// selects by emission), within the window's client, service and period
// filters, in the window's order.
QString condicaoSelecaoContratos(const ParametrosRemessa& p, const receivables::VisaoCobranca& visao, const QDate& hoje,
                                 bool porEmissao, QVariantList* valores)
{
    core::ComandoSQL cmd(QStringLiteral("WHERE c.Recebimento IS NULL AND (c.Cobranca IS NULL OR c.Cobranca = ?) AND c.Portador = ? AND ") +
                         (porEmissao ? QStringLiteral("c.Emissao = ?") : QStringLiteral("c.Vencimento <= ?")));
    condicoesJanelaRemessa(cmd, visao, QStringLiteral("Contratos"));
    cmd.ordem(QStringLiteral("remessa"), OrdemRemessaContratos(visao.campoLocalizar));
    cmd.ordenar(QStringLiteral("remessa"));
    *valores = QVariantList{hoje, p.Operacao, p.DataLimite};
    *valores += cmd.valores();
    return cmd.texto().mid(6);
}

qint64 lerSequenciaBBRemessa(db::Database& banco)
{
    const std::optional<QVariant> v = core::LerContador(banco, QStringLiteral("ECF"), QStringLiteral("SequencialBB"));
    if (!v) throw FalhaRemessa{QStringLiteral("A tabela de configurações ECF está vazia.")};
    // Read with "0" in front: an empty counter is 0.
    const QString t = QStringLiteral("0") + v->toString().trimmed();
    static const QRegularExpression soDigitos(QStringLiteral("^[0-9]{1,18}$"));
    if (!soDigitos.match(t).hasMatch())
        throw FalhaRemessa{QStringLiteral("O sequencial do Banco do Brasil (ECF.SequencialBB) contém \"%1\", que não é um número.")
                               .arg(v->toString())};
    return t.toLongLong();
}

void descricoesRecebimentoRemessa(db::Database& banco, QList<TituloReceber>& titulos)
{
    QHash<QString, QString> descricoes;
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Faturador, Descricao FROM Cad_Faturadores"));
    while (st->next()) descricoes.insert(st->value(0).toString().trimmed(), st->value(1).toString().trimmed());
    db::sql::checkFetch(*st);
    for (TituloReceber& t : titulos) t.TpRecebimento = descricoes.value(t.Tipo);
}

}

namespace {

// Its own ending: nothing else written into the folder is taken for a
// remittance a stopped run left.
const QString kSufixoTemporario = QStringLiteral(".remessa-temporaria");

QString nomeNativo(const QString& c) { return QDir::toNativeSeparators(c); }

// What stopped runs left in the folder, put right before a new file is
// written, each case named to the clerk. It runs under the lock that orders
// the runs (the counter row), so no other run is between taking its
// counters and its commit. Only a temporary file whose writer is gone is
// touched (arquivo::TemporarioAlheio): a file still held is a run's that
// committed and is about to put its file in place (or is dropping a failed
// one); this run waits for it, so files of one name reach the folder in
// the order their runs committed. A file left behind whose run committed
// (its row in RemessasPendentes) is put in place: its titles are stamped
// and its numbers taken, so it is the file the bank must get. One without
// a row is of a run that never committed: nothing was stamped or numbered,
// it goes. Runs of all the accounts share the folder, so all are looked at.
// `avisos` gathers what the clerk is told (a run tried again after a
// conflict keeps what its earlier tries found).
void concluirRemessasInterrompidas(db::Database& banco, const QString& pasta, QStringList& avisos)
{
    const QDir dir(pasta);
    QHash<QString, std::shared_ptr<arquivo::TemporarioAlheio>> deixados;
    QElapsedTimer espera;
    espera.start();
    for (const QString& nome : dir.entryList({QStringLiteral("*") + kSufixoTemporario}, QDir::Files)) {
        auto t = std::make_shared<arquivo::TemporarioAlheio>(dir.absoluteFilePath(nome));
        switch (t->Aguardar(std::max(0, int(db::busyWaitMs() - espera.elapsed())))) {
        case arquivo::TemporarioAlheio::Estado::Tomado: deixados.insert(nome, t); break;
        case arquivo::TemporarioAlheio::Estado::Ausente: break;
        case arquivo::TemporarioAlheio::Estado::EmUso:
            throw FalhaRemessa{QStringLiteral("Outra estação está colocando uma remessa na pasta %1 e não terminou "
                                              "(arquivo %2). Nada foi gravado; tente novamente.")
                                   .arg(nomeNativo(pasta), nome)};
        }
    }
    struct Pendente {
        qint64 chave;
        QString arquivo, temporario;
        QDateTime data;
    };
    QList<Pendente> pendentes;
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Chave, Arquivo, Temporario, Data FROM RemessasPendentes ORDER BY Chave"));
        while (q->next())
            pendentes.append({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(),
                              db::sql::fromDb(banco.backend(), db::FieldType::DateTime, q->value(3)).toDateTime()});
        db::sql::checkFetch(*q);
    }
    bool mexeu = false;
    for (const Pendente& p : pendentes) {
        const QString temporario = dir.absoluteFilePath(p.temporario);
        const QString final = dir.absoluteFilePath(p.arquivo);
        const QString quando = p.data.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        bool resolvida = false;
        if (const std::shared_ptr<arquivo::TemporarioAlheio> t = deixados.take(p.temporario)) {
            mexeu = true;
            QString erro, anterior;
            if (QFileInfo::exists(final)) {
                anterior = NomeParaAnterior(final);
                if (!arquivo::RenomearSeguro(final, anterior, &erro)) anterior.clear();
            }
            if (!QFileInfo::exists(final) && arquivo::RenomearSeguro(temporario, final, &erro)) {
                avisos << QStringLiteral("A remessa %1, gerada em %2, foi interrompida antes de o arquivo ir para a "
                                         "pasta; os seus títulos já estavam marcados. O arquivo foi colocado agora em %3%4.")
                              .arg(p.arquivo, quando, nomeNativo(final),
                                   anterior.isEmpty() ? QString()
                                                      : QStringLiteral(" (o arquivo que tinha esse nome passou a %1)")
                                                            .arg(QFileInfo(anterior).fileName()));
                resolvida = true;
            } else {
                avisos << QStringLiteral("A remessa %1, gerada em %2, ficou em %3 e não pôde ser colocada na pasta (%4). "
                                         "Os seus títulos já estão marcados: renomeie o arquivo para %1.")
                              .arg(p.arquivo, quando, nomeNativo(temporario), erro);
            }
        } else if (QFileInfo::exists(temporario)) {
            // Its run is still at it: it clears its own row.
        } else if (QFileInfo::exists(final)) {
            resolvida = true;   // put in place before the run stopped
        } else {
            avisos << QStringLiteral("O arquivo da remessa %1, gerada em %2, não está na pasta %3, mas os seus títulos "
                                     "estão marcados como enviados. Confira a pasta configurada nesta estação.")
                          .arg(p.arquivo, quando, nomeNativo(pasta));
        }
        if (!resolvida) continue;
        // A run that put its file in place clears its own row right after:
        // one it cleared meanwhile is no fault.
        try {
            db::sql::exec(banco, QStringLiteral("DELETE FROM RemessasPendentes WHERE Chave = ?"), {p.chave});
        } catch (const db::Error&) {
        }
    }
    for (auto it = deixados.cbegin(); it != deixados.cend(); ++it) {
        mexeu = true;
        if (QFile::remove(it.value()->Caminho()))
            avisos << QStringLiteral("O arquivo %1 é de uma remessa interrompida antes de ser confirmada (nenhum título "
                                     "foi marcado) e foi apagado.")
                          .arg(nomeNativo(it.value()->Caminho()));
    }
    if (mexeu) arquivo::SincronizarPasta(pasta);
}

// Marks the titles as sent today: the receivables through their owner, the
// contracts here, a block of them per statement (the last block filled with
// its last key, so every block has one text).
void carimbarTitulos(db::Database& banco, JanelaCobranca janela, const QList<qint64>& chaves, const QDate& hoje)
{
    if (janela == JanelaCobranca::Receber) return car::MarcarEnviados(banco, chaves, hoje);
    constexpr int kBloco = 200;
    static const QString texto = [] {
        QStringList m;
        for (int i = 0; i < kBloco; ++i) m << QStringLiteral("?");
        return QStringLiteral("UPDATE Contratos SET Cobranca = ? WHERE Chave2 IN (") + m.join(u',') + u')';
    }();
    const QVariant dia = db::sql::toDb(banco.backend(), db::FieldType::Date, hoje);
    for (qsizetype i = 0; i < chaves.size(); i += kBloco) {
        QVariantList v{dia};
        for (qsizetype j = 0; j < kBloco; ++j) v << chaves[std::min(i + j, chaves.size() - 1)];
        db::sql::exec(banco, texto, v);
    }
}

}

namespace {

// The run of either window: resolve the writer, select, check every title,
// take the counters in the run's transaction, write under a temporary name,
// check the file, put it in place, stamp exactly the titles written and
// commit. Any error: a message, no file, no stamp, no counter.
using SelecaoTitulosRemessa = std::function<QList<TituloReceber>(db::Database&, ContextoRemessa&)>;

// The titles selected, as the window saw them: those not yet sent stay
// unsent and those sent today stay so until the commit; a title stamped
// today that the window did not see stamped was sent meanwhile by another
// workstation and must not go twice.
void exigirSelecaoVista(db::Database& banco, JanelaCobranca janela, const QList<TituloReceber>& titulos,
                        const std::optional<QSet<qint64>>& enviadosVistos, const QDate& hoje)
{
    QList<qint64> naoEnviados, reenviados;
    for (const TituloReceber& t : titulos) {
        if (!t.Cobranca.isValid()) {
            naoEnviados << t.Chave2;
            continue;
        }
        if (enviadosVistos && !enviadosVistos->contains(t.Chave2))
            throw db::Stale(QStringLiteral("título %1 enviado por outra estação").arg(t.Chave2));
        reenviados << t.Chave2;
    }
    const QString tabela = janela == JanelaCobranca::Receber ? QStringLiteral("CAReceber") : QStringLiteral("Contratos");
    if (!db::Schema::find(tabela)) receivables::DeclararTabelas();
    if (!naoEnviados.isEmpty())
        db::Expect(banco, tabela).keys(QStringLiteral("Chave2"), naoEnviados).isNull(QStringLiteral("Cobranca")).lock();
    if (!reenviados.isEmpty())
        db::Expect(banco, tabela).keys(QStringLiteral("Chave2"), reenviados).equals(QStringLiteral("Cobranca"), hoje).lock();
}

// The part of a run inside its transaction: select and hold the titles;
// then, under the counter row that orders the runs, put right what stopped
// runs left in the folder, take the counters, write the records to a
// synced temporary file, stamp the titles and note the file as pending.
// The caller commits and then puts the file in place, or discards it on an
// error. The counter row is taken only once the titles are read, so a
// workstation reading its titles is never held up by another one's run.
void executarNaTransacao(db::Database& banco, ContextoRemessa& c, EscritorRemessa& escritor, const OpcoesRemessa& o,
                         const SelecaoTitulosRemessa& selecionar, JanelaCobranca janela, ResultadoRemessa& res,
                         QString& caminho, std::optional<arquivo::GravacaoSegura>& gravacao, QStringList& avisos,
                         const std::function<void(const char*)>& etapa)
{
    res.carimbados.clear();
    QString erro;
    c.empresa = LerEmpresaCobranca(banco);
    const QList<TituloReceber> titulos = selecionar(banco, c);
    exigirSelecaoVista(banco, janela, titulos, o.enviadosVistos, o.hoje);
    for (const TituloReceber& titulo : titulos) res.carimbados << titulo.Chave2;

    c.SequenciaBB = lerSequenciaBBRemessa(banco);
    const qint64 sequenciaLida = c.SequenciaBB;
    concluirRemessasInterrompidas(banco, o.pasta, avisos);

    LinhasRemessa linhas;
    const QStringList problemas = EscreverRegistros(c, escritor, titulos, linhas);
    if (!problemas.isEmpty())
        throw FalhaRemessa{QStringLiteral("Remessa não gerada. Corrija os dados:\n") + problemas.join(u'\n')};
    const QStringList invalidos = ValidarArquivo(linhas, escritor.Regra(c));
    if (!invalidos.isEmpty())
        throw FalhaRemessa{QStringLiteral("Remessa não gerada: o arquivo não passou na conferência.\n") + invalidos.join(u'\n')};

    // Named again now: a file numbered by its header (Inter's contract
    // files) has its number only after the records.
    caminho = CaminhoNaPasta(o.pasta, NomeArquivoRemessa(c), &erro);
    if (caminho.isEmpty()) throw FalhaRemessa{erro};
    // The file under a temporary name of this run's own first, synced and
    // held; the stamps, the counters and the pending row are committed;
    // only then does the file take its name (the caller does that after the
    // commit). A stop before the commit leaves a temporary file the next run
    // deletes; a stop after it, one the next run puts in place (its row says
    // so): never a short file under the name, never a number the bank gets
    // twice or not at all.
    etapa("arquivo");
    QByteArray bytes;
    for (const QString& l : linhas) bytes += cp1252::encode(l) + "\r\n";
    const QString temporario =
        caminho + QStringLiteral(".%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')) +
        kSufixoTemporario;
    // Tax numbers and addresses: owner and group only.
    gravacao.emplace(caminho, temporario, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    if (!gravacao->Abrir())
        throw FalhaRemessa{QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(temporario, gravacao->Erro())};
    if (!gravacao->Escrever(bytes) || !gravacao->Concluir())
        throw FalhaRemessa{QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(temporario, gravacao->Erro())};
    etapa("gravado");

    etapa("carimbo");
    // The stamp goes to exactly the titles of the file (held since they
    // were read).
    carimbarTitulos(banco, janela, res.carimbados, o.hoje);
    // The title sequence goes back only when the layout numbered titles from
    // it; a header that took the next file number from the counter itself
    // has already advanced it, and the value read before would undo that.
    if (c.SequenciaBB != sequenciaLida)
        db::sql::exec(banco, QStringLiteral("UPDATE ECF SET SequencialBB = ?"), {QString::number(c.SequenciaBB)});
    // The account's file counter is the receivables run's only.
    if (janela == JanelaCobranca::Receber) core::ProximoSequencialCNAB(banco, c.conta.Operacao);
    db::sql::exec(banco, QStringLiteral("INSERT INTO RemessasPendentes (Arquivo, Temporario, Data) VALUES (?, ?, ?)"),
                  {QFileInfo(caminho).fileName(), QFileInfo(temporario).fileName(),
                   db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(o.hoje, c.agora))});
    etapa("confirmar");
}

ResultadoRemessa executarRemessa(db::Database& banco, const ParametrosRemessa& p, JanelaCobranca janela,
                                 const OpcoesRemessa& o, const SelecaoTitulosRemessa& selecionar)
{
    ResultadoRemessa res;
    auto etapa = [&](const char* nome) {
        if (o.etapa) o.etapa(QString::fromLatin1(nome));
    };
    QString caminho, anterior, prefixoErro;
    QStringList avisos;
    std::optional<arquivo::GravacaoSegura> gravacao;
    bool confirmada = false;
    try {
        QString erro;
        const std::optional<ContaCobranca> conta = LerContaCobranca(banco.connection(), p.Operacao, &erro);
        if (!conta) throw FalhaRemessa{erro};
        ContextoRemessa c;
        c.janela = janela;
        c.hoje = o.hoje;
        c.agora = o.agora.isValid() ? o.agora : QTime::currentTime();
        c.parametros = p;
        c.conta = *conta;
        c.bancoConta = ReconhecerBanco(conta->Descricao);
        c.banco = &banco;
        // An account without a writer is refused before anything is opened.
        std::unique_ptr<EscritorRemessa> escritor = EscritorPara(c.bancoConta, p.Layout, c.janela);
        if (!escritor) throw FalhaRemessa{MensagemSemEscritor(conta->Descricao, p.Layout)};
        prefixoErro = escritor->PrefixoErro();
        caminho = CaminhoNaPasta(o.pasta, NomeArquivoRemessa(c), &erro);
        if (caminho.isEmpty()) throw FalhaRemessa{erro};

        // Another workstation holding the same titles: this run waits for
        // it and is run again on what it left.
        db::inTransaction(banco, [&] {
            try {
                executarNaTransacao(banco, c, *escritor, o, selecionar, janela, res, caminho, gravacao, avisos, etapa);
            } catch (...) {
                if (gravacao) gravacao->Descartar();
                gravacao.reset();
                res.carimbados.clear();
                throw;
            }
        });
        confirmada = true;
        etapa("confirmado");
        const QString temporario = gravacao->Temporario();

        QString porque;
        if (QFileInfo::exists(caminho)) {
            anterior = NomeParaAnterior(caminho);
            if (!arquivo::RenomearSeguro(caminho, anterior, &porque)) {
                anterior.clear();
                throw FalhaRemessa{QStringLiteral("Os títulos foram marcados, mas o arquivo anterior %1 não pôde ser "
                                                  "renomeado (%2); a remessa ficou em %3 e será colocada na pasta na "
                                                  "próxima remessa.").arg(caminho, porque, temporario)};
            }
        }
        if (!gravacao->Publicar())
            throw FalhaRemessa{QStringLiteral("Os títulos foram marcados, mas o arquivo %1 não pôde ser criado (%2); a "
                                              "remessa ficou em %3 e será colocada na pasta na próxima remessa.")
                                   .arg(caminho, gravacao->Erro(), temporario)};
        etapa("colocado");
        // In place: the pending row goes (if this fails, the next run sees
        // the file in place and removes the row).
        try {
            db::sql::exec(banco, QStringLiteral("DELETE FROM RemessasPendentes WHERE Temporario = ?"),
                          {QFileInfo(temporario).fileName()});
        } catch (const db::Error&) {
        }
        res.ok = true;
        res.arquivo = caminho;
        res.anterior = anterior;
        res.mensagem = QStringLiteral("Processo realizado com sucesso.");
        avisos.removeDuplicates();
        if (!avisos.isEmpty()) res.mensagem.prepend(avisos.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n"));
        return res;
    } catch (const FalhaRemessa& f) {
        res.mensagem = f.mensagem;
    } catch (const RegistroFixo::Erro& e) {
        res.mensagem = QStringLiteral("Remessa não gerada. Corrija os dados:\n") + e.mensagem();
    } catch (const db::Stale& e) {
        // Titles another workstation sent meanwhile: the message alone.
        res.mensagem = e.mensagem();
        prefixoErro.clear();
    } catch (const db::Error& e) {
        res.mensagem = QStringLiteral("Remessa não gerada: ") + QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        res.mensagem = QStringLiteral("Remessa não gerada: ") + QString::fromStdString(e.what());
    }
    // Nothing of a run that did not commit stays: its temporary file goes.
    // A committed run keeps its file for the next run to put in place.
    if (gravacao && !confirmada) gravacao->Descartar();
    if (!confirmada) res.carimbados.clear();
    res.mensagem.prepend(prefixoErro);
    avisos.removeDuplicates();
    if (!avisos.isEmpty()) res.mensagem.prepend(avisos.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n"));
    res.ok = false;
    return res;
}

}

QSet<qint64> EnviadosHoje(db::Database& banco, JanelaCobranca janela, const QDate& hoje)
{
    QSet<qint64> r;
    db::sql::Statement st = db::sql::exec(
        banco,
        janela == JanelaCobranca::Receber ? QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Cobranca = ?")
                                          : QStringLiteral("SELECT Chave2 FROM Contratos WHERE Cobranca = ?"),
        {db::sql::toDb(banco.backend(), db::FieldType::Date, hoje)});
    while (st->next()) r.insert(st->value(0).toLongLong());
    db::sql::checkFetch(*st);
    return r;
}

ResultadoRemessa ExecutarRemessaReceber(db::Database& banco, const ParametrosRemessa& p,
                                        const receivables::VisaoCobranca& visao, const OpcoesRemessa& o)
{
    return executarRemessa(banco, p, JanelaCobranca::Receber, o, [&](db::Database& b, ContextoRemessa&) {
        QVariantList valores;
        const QString condicao = condicaoSelecaoRemessa(b, p, visao, o.hoje, &valores);
        QList<TituloReceber> titulos = LerTitulosReceber(b, condicao, valores);
        descricoesRecebimentoRemessa(b, titulos);
        return titulos;
    });
}

ResultadoRemessa ExecutarRemessaContratos(db::Database& banco, const ParametrosRemessa& p,
                                          const receivables::VisaoCobranca& visao, const OpcoesRemessa& o)
{
    return executarRemessa(banco, p, JanelaCobranca::Contratos, o, [&](db::Database& b, ContextoRemessa& c) {
        QVariantList valores;
        const QString condicao =
            condicaoSelecaoContratos(p, visao, o.hoje, RemessaContratosPorEmissao(c.empresa.CGC), &valores);
        return LerTitulosContrato(b, condicao, valores);
    });
}
}
