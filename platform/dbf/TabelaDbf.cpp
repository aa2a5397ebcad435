/*
 * Builds the bytes of a level 7 dBASE table and parses them back. The constructor checks the field
 * list, and the header and record writers then rely on it: widths fit one byte and both lengths
 * fit sixteen bits. The caller writes the header, the records and the end mark in that order, and
 * gives the record count itself. LerDbf7 takes the whole file in memory and checks the structure
 * before it touches the records, throwing Erro at the first mismatch.
 */
#include "platform/dbf/TabelaDbf.h"

#include "platform/base/Cp1252.h"

namespace dbf {

namespace {

// Writes the low byte first, over bytes that must already exist in the buffer: 165 becomes A5 00.
void gravarU16(QByteArray& b, int pos, quint16 v)
{
    b[pos] = char(v & 0xFF);
    b[pos + 1] = char(v >> 8);
}
void gravarU32(QByteArray& b, int pos, quint32 v)
{
    for (int i = 0; i < 4; ++i) b[pos + i] = char((v >> (8 * i)) & 0xFF);
}
// Goes from the highest byte down, shifting what it has by eight bits: A5 00 gives 0, then 165.
// The cast to quint8 keeps bytes above 7Fh from being sign-extended. At most four bytes fit the
// result.
quint32 lerU(const QByteArray& b, int pos, int n)
{
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | quint8(b[pos + i]);
    return v;
}
// The limit of 31 leaves at least one zero byte in the 32-byte name slot, which is how the reader
// finds the end of the name. The test below 128 is there because isLetter() also accepts accented
// letters.
bool nomeValido(const QString& n)
{
    if (n.isEmpty() || n.size() > 31) return false;
    for (QChar c : n)
        if (!(c.isDigit() || c == u'_' || (c.unicode() < 128 && c.isLetter()))) return false;
    return true;
}

}

TabelaDbf::TabelaDbf(QList<Campo> campos) : m_campos(std::move(campos))
{
    if (m_campos.isEmpty()) throw Erro(QStringLiteral("A tabela dBASE precisa de pelo menos um campo."));
    for (const Campo& c : m_campos) {
        if (!nomeValido(c.nome))
            throw Erro(QStringLiteral("Nome de campo dBASE inválido: \"%1\" (até 31 letras, dígitos ou \"_\").").arg(c.nome));
        if (c.largura < 1 || c.largura > 254)
            throw Erro(QStringLiteral("O campo dBASE \"%1\" tem largura %2 (de 1 a 254).").arg(c.nome).arg(c.largura));
    }
    // Both lengths are stored in sixteen bits. With 48 bytes per field the header reaches its
    // limit first when fields are narrow: 1363 fields take 65493 bytes, 1364 would take 65541.
    if (TamanhoRegistro() > 0xFFFF || TamanhoCabecalho() > 0xFFFF)
        throw Erro(QStringLiteral("A tabela dBASE tem campos demais."));
}

int TabelaDbf::TamanhoCabecalho() const { return TamanhoCabecalhoFixo + TamanhoDescritor * int(m_campos.size()) + 1; }

int TabelaDbf::TamanhoRegistro() const
{
    int n = 1;
    for (const Campo& c : m_campos) n += c.largura;
    return n;
}

QByteArray TabelaDbf::Cabecalho(const QDate& data, quint32 registros) const
{
    // Starting from zeros ends each name and leaves the bytes not set below at zero.
    QByteArray b(TamanhoCabecalho(), '\0');
    b[0] = '\x04';
    // One byte counted from 1900, so 2024 is stored as 124 and the last year that fits is 2155.
    b[1] = char(data.year() - 1900);
    b[2] = char(data.month());
    b[3] = char(data.day());
    gravarU32(b, 4, registros);
    gravarU16(b, 8, quint16(TamanhoCabecalho()));
    gravarU16(b, 10, quint16(TamanhoRegistro()));
    b[29] = char(IdIdioma);
    b.replace(32, DriverIdioma.size(), DriverIdioma);
    int pos = TamanhoCabecalhoFixo;
    for (const Campo& c : m_campos) {
        const QByteArray nome = c.nome.toLatin1();
        // Replaces as many bytes as the name has, so the buffer keeps its length and the following
        // offsets stay right.
        b.replace(pos, nome.size(), nome);
        b[pos + 32] = 'C';
        b[pos + 33] = char(c.largura);
        pos += TamanhoDescritor;
    }
    b[pos] = '\x0D';
    return b;
}

QByteArray TabelaDbf::Registro(const QStringList& valores) const
{
    QByteArray r;
    r.reserve(TamanhoRegistro());
    r.append(' ');
    // The loop follows the fields, not the values: surplus values are ignored and missing ones
    // become blanks, so the record length stays fixed.
    for (qsizetype i = 0; i < m_campos.size(); ++i) {
        const int largura = m_campos[i].largura;
        QByteArray campo = i < valores.size() ? cp1252::encode(valores[i].left(largura)) : QByteArray();
        // The first cut counts characters, this one bytes. It keeps the padding count below from
        // going negative whatever length the encoding returns.
        campo = campo.left(largura);
        r.append(campo);
        r.append(largura - campo.size(), ' ');
    }
    return r;
}

Conteudo LerDbf7(const QByteArray& b)
{
    Conteudo c;
    // At least 69 bytes, so the fixed offsets read below, up to byte 63, are inside the buffer.
    if (b.size() < TabelaDbf::TamanhoCabecalhoFixo + 1)
        throw Erro(QStringLiteral("O arquivo dBASE é menor que o cabeçalho."));
    c.versao = quint8(b[0]);
    if (c.versao != 0x04) throw Erro(QStringLiteral("O arquivo não é uma tabela dBASE nível 7 (versão %1).").arg(c.versao));
    c.ultimaAtualizacao = QDate(1900 + quint8(b[1]), quint8(b[2]), quint8(b[3]));
    // Kept as read. The records are found by walking the bytes, so a caller can compare this count
    // with the number of records.
    c.registrosCabecalho = lerU(b, 4, 4);
    c.tamanhoCabecalho = int(lerU(b, 8, 2));
    c.tamanhoRegistro = int(lerU(b, 10, 2));
    c.idIdioma = quint8(b[29]);
    c.driverIdioma = b.mid(32, 32);
    while (c.driverIdioma.endsWith('\0')) c.driverIdioma.chop(1);
    if (c.tamanhoCabecalho > b.size()) throw Erro(QStringLiteral("O cabeçalho dBASE passa do fim do arquivo."));
    int pos = TabelaDbf::TamanhoCabecalhoFixo;
    // Starts at 1 for the flag byte, as TamanhoRegistro() does.
    int soma = 1;
    while (pos < c.tamanhoCabecalho && b[pos] != '\x0D') {
        if (pos + TabelaDbf::TamanhoDescritor > c.tamanhoCabecalho)
            throw Erro(QStringLiteral("Descritor de campo dBASE incompleto."));
        QByteArray nome = b.mid(pos, 32);
        nome.truncate(nome.indexOf('\0') < 0 ? nome.size() : nome.indexOf('\0'));
        if (b[pos + 32] != 'C') throw Erro(QStringLiteral("Campo dBASE \"%1\" não é de caracteres.").arg(QString::fromLatin1(nome)));
        Campo campo{QString::fromLatin1(nome), quint8(b[pos + 33])};
        soma += campo.largura;
        c.campos << campo;
        pos += TabelaDbf::TamanhoDescritor;
    }
    // Also refuses a header whose fields run to its end without a terminator, and one with bytes
    // left after it.
    if (pos + 1 != c.tamanhoCabecalho) throw Erro(QStringLiteral("O terminador dos campos dBASE não está no fim do cabeçalho."));
    // As the sum is at least 1, this check also guarantees that the record loop advances.
    if (soma != c.tamanhoRegistro) throw Erro(QStringLiteral("O tamanho do registro dBASE não confere com os campos."));
    pos = c.tamanhoCabecalho;
    while (pos + c.tamanhoRegistro <= b.size()) {
        // A record marked "*" as deleted is read like the others, and its flag is not kept.
        // Another byte, such as the end mark, stops the loop.
        if (b[pos] != ' ' && b[pos] != '*') break;
        QStringList valores;
        int p = pos + 1;
        for (const Campo& campo : c.campos) {
            valores << cp1252::decode(b.mid(p, campo.largura));
            p += campo.largura;
        }
        c.registros << valores;
        pos += c.tamanhoRegistro;
    }
    // The position is compared first, so the byte is read only when it exists. Bytes after the
    // mark are refused as well: a 165-byte header without records needs a file of exactly 166
    // bytes.
    c.fimPresente = pos == b.size() - 1 && b[pos] == '\x1A';
    if (!c.fimPresente) throw Erro(QStringLiteral("A tabela dBASE não termina em 1Ah depois do último registro."));
    return c;
}

}
