#pragma once
// A file that appears under its final name whole or not at all. The bytes
// go to a temporary name beside the final one, are flushed and synced to
// the disk, and only then is the temporary renamed over the final name and
// the folder synced, so that a power cut or a kill leaves either no file
// (or the earlier one) or the whole new one under the final name, never an
// empty or short file.
//
// The steps are separate so that a caller can put its database commit
// between a synced temporary file and its rename. Nothing is cleaned up
// behind the caller's back: a step that fails removes what it made and
// says why; a temporary file left by a killed run is the caller's to find.
#include <QFileDevice>
#include <QString>

namespace arquivo {

class GravacaoSegura {
public:
    // `destino`: the final name; `temporario`: where the bytes go first
    // (the same folder, so the rename stays on one disk).
    GravacaoSegura(QString destino, QString temporario, QFileDevice::Permissions permissoes);
    ~GravacaoSegura();
    GravacaoSegura(const GravacaoSegura&) = delete;
    GravacaoSegura& operator=(const GravacaoSegura&) = delete;

    // Creates the temporary file (an older one of the same name is replaced).
    bool Abrir();
    bool Escrever(const QByteArray& bytes);
    // Flushes, syncs and closes: the temporary file is whole on the disk.
    bool Concluir();
    // Renames the temporary file over the final name and syncs the folder.
    bool Publicar();
    // Removes the temporary file (a failed or abandoned run).
    void Descartar();

    // Why the last step failed (the system's text).
    QString Erro() const { return m_erro; }
    const QString& Destino() const { return m_destino; }
    const QString& Temporario() const { return m_temporario; }

private:
    bool falhou(int codigo);
    QString m_destino, m_temporario;
    QFileDevice::Permissions m_permissoes;
    int m_fd = -1;
    qint64 m_escritos = 0;
    QString m_erro;
};

// Syncs a folder, so that a rename or a removal in it survives a power cut.
bool SincronizarPasta(const QString& pasta, QString* erro = nullptr);

// Renames `de` to `para` (replacing it) and syncs the folder.
bool RenomearSeguro(const QString& de, const QString& para, QString* erro = nullptr);

// The whole file at once: `bytes` under `destino` through `temporario`
// (default: `destino` + ".gravando"). False with `erro` set when any step
// failed; `destino` is then as it was.
bool GravarSeguro(const QString& destino, const QByteArray& bytes, QFileDevice::Permissions permissoes,
                  QString* erro = nullptr, const QString& temporario = {});

}
