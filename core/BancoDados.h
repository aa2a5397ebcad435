#pragma once
// The back-end of the installation and the few rules that depend on it:
// the named databases and how each connects, date literals for the few
// statements whose text is itself the output, the "dbo." table prefix and
// the step after a post. Nothing else in the program knows the back-end.
#include "core/Configuracao.h"
#include "platform/db/Database.h"
#include "platform/db/NamedConnections.h"
#include "platform/db/Sql.h"

#include <QDate>
#include <QDateTime>
#include <memory>
#include <optional>

namespace bd {

enum class TipoBanco { Standard, Interbase, MSSQL };

// "Standard", "Interbase" or "MSSQL" (compared exactly); anything else is Standard's rules' absence:
// callers get nullopt and no statement variant.
std::optional<TipoBanco> TipoDe(const QString& tipoBancoDados);

// Date literal for a statement whose text is fixed by a file or a peer:
// Standard 'MM/dd/yyyy', MSSQL the short date 'dd/MM/yyyy', Interbase ISO
// 'yyyy-MM-dd' (a form the server reads whatever its settings).
QString LiteralData(const QDate& data, TipoBanco tipo);
QString LiteralDataHora(const QDateTime& dataHora, TipoBanco tipo);
// "dbo." + table under MSSQL; the table itself otherwise.
QString NomeTabela(const QString& tabela, TipoBanco tipo);
// A table of another named database, as the engine's quoted form writes it.
QString NomeTabelaOutroBanco(const QString& alias, const QString& tabela, TipoBanco tipo);

// What a dataset does after it posts a row.
enum class PassoAposPost { Nenhum, DescarregarBuffers, Atualizar };
PassoAposPost AposPost(TipoBanco tipo);

// The one SQLite file that holds every table of a "Standard" data folder.
QString ArquivoSQLite(const QString& pasta);

// Parameters of a named database for the configured back-end and location.
db::ConnectionParams Parametros(TipoBanco tipo, const QString& caminho, const config::ConfiguracaoInicial& cfg);

// The four named databases of the main window.
struct BancosNomeados {
    db::Database Database1{QStringLiteral("Ravavozov")};
    std::unique_ptr<db::Database> Database2;   // only when NomeAlias differs from its default
    std::unique_ptr<db::Database> Database3;   // only when NomeAlias2 differs from its default
    db::Database Database4{QStringLiteral("DBCadastros")};
    TipoBanco tipo = TipoBanco::Standard;
};

// The program's named databases (one set per process).
BancosNomeados& Bancos();
void FecharBancos(BancosNomeados& bancos);
// The connection of Database1, which nearly every dataset uses.
QSqlDatabase Conexao();

// Start-up checks of a "Standard" data folder and its file, each returning
// a message for the user naming the folder or file and what to do (empty
// when all is well): the folder must take new files, and the file must be
// a readable database the program can write to.
QString PastaSomenteLeitura(const QString& pasta);
QString VerificarArquivoSQLite(db::Database& d);

// Why a database cannot be used. A full disk, a file locked by another
// program or one the program may not write are not damage: restoring a
// backup over a sound file would lose everything written since that backup,
// so only real damage is told to restore one.
enum class CausaFalha { SemEspaco, SemPermissao, Bloqueado, SomenteLeitura, Danificado, Outra };
// The cause of a failure of the database at `local`, told from the
// driver's text (`detalhe`) and, for a file of this computer (`servidor`
// false), from the file system: free space, permissions, read-only files.
CausaFalha CausaDaFalha(const QString& local, const QString& detalhe, bool servidor);
// The message for the user naming the cause, the database and what to do;
// for Outra the generic one of a database that could not be opened.
QString MensagemFalha(CausaFalha causa, const QString& local, const QString& detalhe, bool servidor);
// Both at once, for a failure of the database `d`.
QString MensagemFalha(const db::Database& d, const QString& detalhe);
// The driver's own words of a database error (without the statement).
QString TextoDriver(const db::Error& e);

// Databases that windows reach by a logical name. Each is configured in the
// settings file "Conexoes.ini" of the working folder (see
// db::NamedConnections); a name it does not list is Database1.
inline const QString ConexaoTabelaPrecos = QStringLiteral("DNTabelaPrecos");   // the price-table window
inline const QString ConexaoEmpresa2 = QStringLiteral("Empresa2");             // the second company row, Cad_Empresa2
inline const QString ConexaoFilial = QStringLiteral("Filial");                 // branch transfers
inline const QString ConexaoSorquil = QStringLiteral("Sorquil");               // company row of the entry invoices
inline const QString ArquivoConexoes = QStringLiteral("Conexoes.ini");
// The logical names of the working folder's settings, over Database1.
db::NamedConnections& Conexoes();
// The database for a logical name, connected; throws db::Error with the message.
db::Database& BancoNomeado(const QString& nome);

// Connection step: configures and connects Database1, then Database2 and
// Database3 when configured, then Database4. Returns an empty text on
// success, else one Portuguese message naming the setting or folder.
QString ConectarBancos(const config::ConfiguracaoInicial& cfg, BancosNomeados& bancos);

}
