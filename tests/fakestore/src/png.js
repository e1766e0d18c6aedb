'use strict';

const zlib = require('node:zlib');

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++)
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes)
        c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const typeAndData = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(typeAndData));
    return Buffer.concat([length, typeAndData, crc]);
}

// A small opaque RGB picture of one colour, derived from the name, so that
// different paths give different (but stable) images.
function solidPng(name, size = 16) {
    const rgb = [0, 8, 16].map((shift) => (crc32(Buffer.from(name)) >>> shift) & 0xff);
    const header = Buffer.alloc(13);
    header.writeUInt32BE(size, 0);
    header.writeUInt32BE(size, 4);
    header[8] = 8; // bit depth
    header[9] = 2; // colour type: RGB
    const row = Buffer.from([0, ...Array.from({ length: size }, () => rgb).flat()]);
    const pixels = Buffer.concat(Array.from({ length: size }, () => row));
    return Buffer.concat([
        PNG_SIGNATURE,
        chunk('IHDR', header),
        chunk('IDAT', zlib.deflateSync(pixels)),
        chunk('IEND', Buffer.alloc(0)),
    ]);
}

// The width and height of a PNG, GIF or JPEG picture; null for other data.
function imageSize(bytes) {
    if (bytes.length >= 24 && bytes.subarray(0, 8).equals(PNG_SIGNATURE) && bytes.toString('latin1', 12, 16) === 'IHDR')
        return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
    if (bytes.length >= 10 && bytes.toString('latin1', 0, 4) === 'GIF8')
        return { width: bytes.readUInt16LE(6), height: bytes.readUInt16LE(8) };
    if (bytes.length >= 4 && bytes[0] === 0xff && bytes[1] === 0xd8)
        return jpegSize(bytes);
    return null;
}

// Walks the JPEG segments up to the first start-of-frame marker.
function jpegSize(bytes) {
    let position = 2;
    while (position + 9 < bytes.length && bytes[position] === 0xff) {
        const marker = bytes[position + 1];
        const length = bytes.readUInt16BE(position + 2);
        const isFrame = marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
        if (isFrame)
            return { width: bytes.readUInt16BE(position + 7), height: bytes.readUInt16BE(position + 5) };
        position += 2 + length;
    }
    return null;
}

module.exports = { solidPng, imageSize };
